/*
 * Checks qv::StringIO, a growable text that holds up to 31 bytes inline and longer ones in a
 * separate block, and then the rendering of typed BufRef views into such texts. Comparing buf()
 * addresses reveals when the text moves between the two places and when a block is replaced.
 * Compile-time checks fix which argument types the overloads accept. The rendering tests expect
 * numbers separated by spaces, or compressed text for byte data, which qv::decompress must turn
 * back into the same bytes. One test switches compression to fail through a global flag and has to
 * switch it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <zlib.h>

#include "qv/compress.h"
#include "qv/stringio.h"

#include "text/failing_compress2.h"

namespace {

using qv::StringIO;

// Stops at the first NUL, so where a text may hold counted NUL bytes the tests check len() as
// well.
std::string str(StringIO const& s) { return std::string(s.buf(), std::strlen(s.buf())); }

TEST(StringIO, EmptyByDefault) {
    StringIO const s;
    EXPECT_EQ(s.len(), 0u);
    EXPECT_STREQ(s.buf(), "");
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s[0], '\0');
}

TEST(StringIO, InlineUpTo31ThenABlock) {
    StringIO s;
    // 31 bytes are the longest inline text. The next append has to move all of them into a block,
    // not just add its own byte.
    for (int i = 0; i < 31; ++i) s << 'a';
    char const* inlineText = s.buf();
    EXPECT_EQ(s.len(), 31u);
    s << 'b';
    EXPECT_EQ(s.len(), 32u);
    EXPECT_NE(s.buf(), inlineText); // moved into the block
    EXPECT_EQ(str(s), std::string(31, 'a') + "b");
    char const* const block = s.buf();
    // Cutting to 10 bytes brings the text back to the inline address, so a pointer taken from
    // buf() before a seek may no longer lead to the text.
    EXPECT_EQ(s.seek(10), 10u);
    EXPECT_EQ(s.buf(), inlineText); // back inline
    EXPECT_EQ(str(s), std::string(10, 'a'));
    // The block stayed: growing past 31 again uses it.
    s << std::string(22, 'd').c_str();
    // 10 + 22 = 32 bytes, one more than fits inline, so the text is in a block again, at the same
    // address as before.
    EXPECT_EQ(s.buf(), block);
    EXPECT_EQ(str(s), std::string(10, 'a') + std::string(22, 'd'));
    s.seek(10);
    // The kept block serves the next long text.
    s << std::string(40, 'c').c_str();
    EXPECT_EQ(str(s), std::string(10, 'a') + std::string(40, 'c'));
}

// Seeking a text held in the block back to the inline size and just above
// it keeps exactly the first p bytes, and appends continue from there.
TEST(StringIO, SeekAroundTheInlineSize) {
    std::string const forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    // 30 and 31 return to inline storage, 32 and 33 stay in the block. After 31 the '!' makes 32
    // bytes and crosses back into the block at once.
    for (unsigned long long p : {30ull, 31ull, 32ull, 33ull}) {
        StringIO s(forty.c_str());
        ASSERT_EQ(s.len(), 40u);
        EXPECT_EQ(s.seek(p), p);
        EXPECT_EQ(s.len(), p);
        EXPECT_EQ(str(s), forty.substr(0, p)) << p;
        s << '!';
        EXPECT_EQ(str(s), forty.substr(0, p) + "!") << p;
    }
}

// The lengths at which appending one byte at a time moves the text: the
// first block holds 33 bytes at length 32, and each new block 2a + 1 bytes.
std::vector<unsigned long long> movesWhileAppending(StringIO& s, int bytes) {
    std::vector<unsigned long long> moves;
    char const* at = s.buf();
    for (int i = 0; i < bytes; ++i) {
        s << 'a';
        // len() already counts the byte just added, so a block that is full at 66 bytes is
        // reported as 67.
        if (s.buf() != at) moves.push_back(s.len());
        at = s.buf();
    }
    return moves;
}

TEST(StringIO, BlocksGrowToTwiceTheLengthPlusOne) {
    using Moves = std::vector<unsigned long long>;
    StringIO empty;
    // The first block of 33 bytes holds 32 and a terminator, so length 33 needs a new one of 2 *
    // 33 + 1 = 67 bytes, full at 66. Length 67 then gives 135, 135 gives 271, 271 gives 543, and
    // 543 gives 1087, enough for all 600 bytes.
    EXPECT_EQ(movesWhileAppending(empty, 600), (Moves{32, 33, 67, 135, 271, 543}));
    // An assigned long text gets exactly 2n + 1 bytes: 40 bytes fill 81.
    std::string const forty(40, 'x');
    StringIO constructed(forty.c_str());
    // 81 bytes hold a text of 80 and its terminator, so the only move comes at 81. The new block
    // of 163 bytes covers the remaining appends up to 140.
    EXPECT_EQ(movesWhileAppending(constructed, 100), (Moves{81}));
    StringIO assigned;
    assigned = forty.c_str();
    EXPECT_EQ(movesWhileAppending(assigned, 100), (Moves{81}));
    StringIO const source(forty.c_str());
    StringIO copied(source);
    EXPECT_EQ(movesWhileAppending(copied, 100), (Moves{81}));
    // So does a concatenation, copied once more after its append.
    StringIO const half(std::string(20, 'y').c_str());
    StringIO joined = half + std::string(20, 'z').c_str();
    EXPECT_EQ(movesWhileAppending(joined, 100), (Moves{81}));
    // A block kept by seek serves the text again when it grows back: 40
    // appends leave a block of 67 bytes, which then holds up to 66.
    StringIO s;
    for (int i = 0; i < 40; ++i) s << 'b';
    s.seek(5);
    // The 5 bytes left by seek are inline, so the run first returns to the kept block at 32. That
    // block is full at 66, and the one made at 67 has 135 bytes, more than the final 105 need.
    EXPECT_EQ(movesWhileAppending(s, 100), (Moves{32, 67}));
}

// Whether each call compiles, for the overload guards below.
template <class A, class = void>
struct ConstructsFrom : std::false_type {};
// Chosen only if the expression inside void_t is valid. Otherwise the substitution drops out
// silently and the general template above answers false. declval stands for an argument of type A
// without creating one.
template <class A>
struct ConstructsFrom<A, std::void_t<decltype(StringIO(std::declval<A>()))>> : std::true_type {};
template <class A, class = void>
struct AppendsFrom : std::false_type {};
template <class A>
struct AppendsFrom<A, std::void_t<decltype(std::declval<StringIO&>() << std::declval<A>())>>
    : std::true_type {};
template <class A, class = void>
struct FlagTakes : std::false_type {};
// True only when all five calls accept A as their flag. A type that any one of them refuses counts
// as false.
template <class A>
struct FlagTakes<A, std::void_t<decltype(std::declval<StringIO&>().write("x", std::declval<A>())),
                                decltype(std::declval<StringIO&>().write(std::declval<StringIO const&>(),
                                                                         std::declval<A>())),
                                decltype(std::declval<StringIO const&>().compare(
                                    std::declval<StringIO const&>(), std::declval<A>())),
                                decltype(StringIO::compare("a", "b", std::declval<A>())),
                                decltype(StringIO(qv::BufRef{}, std::declval<A>()))>> : std::true_type {};

// Texts keep their text overloads; no other pointer becomes "true", and a
// text never stands in for a flag: io.compare(other, "x") does not compile.
static_assert(ConstructsFrom<char const*>::value && ConstructsFrom<char*>::value &&
              ConstructsFrom<bool>::value && ConstructsFrom<std::nullptr_t>::value);
// The language would convert void* to bool, so a false here shows that the bool overload turns
// other pointers away instead of writing "true".
static_assert(!ConstructsFrom<void*>::value && !ConstructsFrom<unsigned char const*>::value);
static_assert(AppendsFrom<char const*>::value && AppendsFrom<char*>::value && AppendsFrom<bool>::value);
static_assert(!AppendsFrom<void*>::value && !AppendsFrom<int const*>::value);
// Assignment has overloads of its own, so it needs its own check next to construction and
// appending.
static_assert(!std::is_assignable_v<StringIO&, void*> && std::is_assignable_v<StringIO&, char*>);
static_assert(FlagTakes<bool>::value && !FlagTakes<char const*>::value && !FlagTakes<void*>::value);

TEST(StringIO, MutableTextsKeepTheirTextForm) {
    char text[] = "abc";
    char* p = text;
    // p is a char* and not a char const*, so the calls below each have to find the text form for a
    // mutable pointer.
    StringIO s(p);
    s << p;
    s += p;
    EXPECT_EQ(str(s), "abcabcabc");
    s = p;
    EXPECT_EQ(str(s), "abc");
    EXPECT_TRUE(s == p);
    // write's text forms: a mutable pointer and nullptr take the char const* one.
    s.write(p).write(nullptr, true).write(text, false);
    // The flag asks for a newline after the text, and write(p) without it adds none.
    // write(nullptr, true) has no text to add and leaves just the newline between the two "abc".
    EXPECT_EQ(str(s), "abcabc\nabc");
}

TEST(StringIO, ConstructorsTable) {
    struct Row {
        char const* name;
        StringIO value;
        std::string text;
        unsigned long long len;
    };
    // Text and length are separate columns because they can differ: five repeated NULs read as ""
    // but count 5, while a single NUL character gives length 0. The count after a text is an upper
    // limit, so {"ab", 10} gives 2. Doubles come out with twelve significant digits, as 1.0 / 3.0
    // shows, which is also why 0.1 + 0.2 reads "0.3".
    Row const rows[] = {
        {"40 x", StringIO('x', 40), std::string(40, 'x'), 40},
        {"0 x", StringIO('x', 0), "", 0},
        {"5 NUL", StringIO('\0', 5), "", 5},
        {"abcdef 3", StringIO("abcdef", 3), "abc", 3},
        {"ab 10", StringIO("ab", 10), "ab", 2},
        {"null", StringIO(nullptr, 0), "", 0},
        {"literal", StringIO("abc"), "abc", 3},
        {"long literal", StringIO("0123456789012345678901234567890123456789"),
         "0123456789012345678901234567890123456789", 40},
        {"String", StringIO(qv::String("s")), "s", 1},
        {"char", StringIO('c'), "c", 1},
        {"NUL char", StringIO('\0'), "", 0},
        {"true", StringIO(true), "true", 4},
        {"false", StringIO(false), "false", 5},
        {"short", StringIO(static_cast<short>(-32768)), "-32768", 6},
        {"int", StringIO(-42), "-42", 3},
        {"long", StringIO(-7L), "-7", 2},
        {"long long", StringIO(std::numeric_limits<long long>::min()), "-9223372036854775808", 20},
        {"uchar", StringIO(static_cast<unsigned char>(255)), "255", 3},
        {"ushort", StringIO(static_cast<unsigned short>(65535)), "65535", 5},
        {"uint", StringIO(4294967295u), "4294967295", 10},
        {"ulong", StringIO(7UL), "7", 1},
        {"ull", StringIO(18446744073709551615ull), "18446744073709551615", 20},
        {"float", StringIO(2.5f), "2.5", 3},
        {"float tiny", StringIO(1e-6f), "0", 1},
        {"double", StringIO(0.1 + 0.2), "0.3", 3},
        {"double third", StringIO(1.0 / 3.0), "0.333333333333", 14},
        {"double 100", StringIO(100.0), "100", 3},
        {"double -0", StringIO(-0.0), "-0", 2},
        {"double inf", StringIO(std::numeric_limits<double>::infinity()), "inf", 3},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(str(r.value), r.text) << r.name;
        EXPECT_EQ(r.value.len(), r.len) << r.name;
    }
}

// Numbers come out exactly as String::format writes them.
TEST(StringIO, NumbersMatchStringFormat) {
    // The values include both zeros, fractions that need rounding, the smallest positive double,
    // the infinities and NaN. Since the two classes must agree on them all, a change to the number
    // format of one has to be matched in the other.
    double const values[] = {0.0,
                             -0.0,
                             0.1,
                             0.5,
                             1.05,
                             2.5,
                             -1.5,
                             1.0 / 3.0,
                             2.0 / 3.0,
                             100.0,
                             1e20,
                             1e-7,
                             123456.789,
                             -987654321.125,
                             0.30000000000000004,
                             1e300,
                             5e-324,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (double v : values) {
        EXPECT_EQ(str(StringIO(v)), qv::String::format(v).buf()) << v;
        float const f = static_cast<float>(v);
        EXPECT_EQ(str(StringIO(f)), qv::String::format(f).buf()) << f;
        // Streaming takes another path than construction, so it is held to the same text, with a
        // double and a float in one run.
        StringIO s;
        s << v << ' ' << f;
        EXPECT_EQ(str(s), std::string(qv::String::format(v).buf()) + " " + qv::String::format(f).buf());
    }
    long long const ints[] = {0,
                              1,
                              -1,
                              127,
                              -128,
                              65535,
                              std::numeric_limits<long long>::min(),
                              std::numeric_limits<long long>::max()};
    for (long long v : ints) EXPECT_EQ(str(StringIO(v)), qv::String::format(v).buf()) << v;
}

TEST(StringIO, CopiesAreDeepAndStopAtNul) {
    StringIO a("0123456789012345678901234567890123456789");
    StringIO b(a);
    a << "more";
    EXPECT_EQ(str(b), "0123456789012345678901234567890123456789");
    // Each object has a block of its own, so appending to a cannot reach b.
    EXPECT_NE(a.buf(), b.buf());
    StringIO const nuls('\0', 5);
    // Copying takes the text up to its first NUL, so five counted NULs become length 0. write()
    // differs and copies them, as a later test shows.
    StringIO const copy(nuls);
    EXPECT_EQ(copy.len(), 0u);
}

TEST(StringIO, Streaming) {
    StringIO s;
    s << 5 << ' ' << 2.5 << true;
    EXPECT_EQ(str(s), "5 2.5true");
    StringIO t;
    // signed char and unsigned char are written as numbers and only plain char as a character. The
    // pieces are 65, A, 66, 3, -1 and 2, without separators.
    t << static_cast<signed char>(65) << 'A' << static_cast<unsigned char>(66) << 3.0f << -1L << 2UL;
    EXPECT_EQ(str(t), "65A663-12");
    StringIO w;
    // A null text and a NUL character both append nothing, and the chain goes on.
    w << "x" << qv::String("y") << static_cast<char const*>(nullptr) << '\0';
    EXPECT_EQ(str(w), "xy");
}

TEST(StringIO, WriteAndSelfAppend) {
    StringIO s(std::string(20, 'q').c_str());
    // s is source and target at once. 20 + 20 bytes exceed the inline size, so the text moves into
    // a block during the append, and the source bytes must be read correctly all the same.
    s.write(s, false);
    EXPECT_EQ(str(s), std::string(40, 'q'));
    s.write(s, true);
    EXPECT_EQ(str(s), std::string(80, 'q') + "\n");
    StringIO t("ab");
    // With the template argument spelled out, only the template form of write() can be meant, so
    // it has to exist beside the plain overloads.
    t.write<char const*>("cd", true).write<qv::String>(qv::String("e"), false);
    EXPECT_EQ(str(t), "abcd\ne");
    // A pointer into the own text, across the move into a block.
    StringIO u(std::string(30, 'z').c_str());
    u += u.buf();
    EXPECT_EQ(str(u), std::string(60, 'z'));
    // write copies NUL bytes of a StringIO(c, n).
    StringIO v("a");
    v.write(StringIO('\0', 3));
    // One byte of "a" and three NULs make 4. str() would show only "a", so the length is what
    // proves the copy.
    EXPECT_EQ(v.len(), 4u);
}

TEST(StringIO, SeekAtOrPastTheEndChangesNothing) {
    StringIO s("abc");
    EXPECT_EQ(s.seek(3), 3u);
    // The result is the position asked for and not the length of the text: 100 comes back although
    // 3 bytes remain.
    EXPECT_EQ(s.seek(100), 100u);
    EXPECT_EQ(str(s), "abc");
    EXPECT_EQ(s.seek(1), 1u);
    EXPECT_EQ(str(s), "a");
    // The cut writes a new terminator, so the place where 'b' stood now reads as NUL.
    EXPECT_EQ(s[1], '\0');
}

TEST(StringIO, Assignments) {
    StringIO s("0123456789012345678901234567890123456789");
    StringIO const& same = s;
    s = same; // self
    EXPECT_EQ(str(s), "0123456789012345678901234567890123456789");
    // Source and target overlap. Dropping 5 of 40 bytes leaves 35, still too long for inline
    // storage, and skipping 30 more leaves 5, which would fit there. In both cases the old text
    // must stay readable until it has been copied.
    s = s.buf() + 5; // a pointer into the own text
    EXPECT_EQ(str(s), "56789012345678901234567890123456789");
    s = s.buf() + 30;
    EXPECT_EQ(str(s), "56789");
    s = qv::String("str");
    EXPECT_EQ(str(s), "str");
    s = 'c';
    EXPECT_EQ(str(s), "c");
    // Assigning a NUL character or a null text empties the object, in line with appending them,
    // which adds nothing.
    s = '\0';
    EXPECT_TRUE(s.isEmpty());
    s = static_cast<char const*>(nullptr);
    EXPECT_TRUE(s.isEmpty());
    s.assign("abcdef", 2);
    EXPECT_EQ(str(s), "ab");
    s.clear();
    EXPECT_TRUE(s.isEmpty());
}

TEST(StringIO, ConcatenationLeavesOperandsAlone) {
    StringIO const a("ab");
    EXPECT_EQ(str(a + StringIO("cd")), "abcd");
    EXPECT_EQ(str(a + qv::String("e")), "abe");
    EXPECT_EQ(str(a + "f"), "abf");
    EXPECT_EQ(str(a + 'g'), "abg");
    EXPECT_EQ(str(a), "ab");
}

TEST(StringIO, Comparisons) {
    StringIO const upper("ABC");
    StringIO const lower("abc");
    // compareNoCase() tells the cases apart: 'A' (65) sorts before 'a' (97), so it gives -1, just
    // as compare() does with false. Folding is asked for through the flag of compare().
    EXPECT_EQ(upper.compareNoCase(lower), -1);
    EXPECT_EQ(upper.compare(lower, false), -1);
    EXPECT_EQ(upper.compare(lower, true), 0);
    EXPECT_EQ(StringIO::compareNoCase("ABC", "abc"), -1);
    EXPECT_EQ(StringIO::compare("ABC", "abc", true), 0);
    EXPECT_EQ(StringIO::compare(nullptr, "", false), 0);
    EXPECT_TRUE(lower == StringIO("abc"));
    EXPECT_TRUE(lower == "abc");
    EXPECT_TRUE(lower != "abd");
    EXPECT_TRUE(upper < lower);
    EXPECT_TRUE(lower > upper);
    StringIO const empty;
    EXPECT_TRUE(empty == "");
    EXPECT_TRUE(empty == static_cast<char const*>(nullptr));
    EXPECT_TRUE(empty == '\0');
    EXPECT_TRUE(StringIO("x") == 'x');
    // Equality goes by the text up to the first NUL, so five counted NULs equal an empty text
    // although the lengths are 5 and 0.
    EXPECT_TRUE(StringIO('\0', 5) == empty);
}

TEST(StringIO, StartsAndEndsWith) {
    StringIO const s("abc");
    EXPECT_TRUE(s.startsWith('a'));
    EXPECT_TRUE(s.endsWith('c'));
    EXPECT_FALSE(s.endsWith('a'));
    // An empty text neither starts nor ends with NUL, even though s[0] reads as one. The length
    // has to be checked before the character.
    EXPECT_FALSE(StringIO().startsWith('\0'));
    EXPECT_FALSE(StringIO().endsWith('\0'));
}

TEST(StringIO, Formatting) {
    EXPECT_EQ(str(StringIO::format("%d-%s", 7, "x")), "7-x");
    EXPECT_TRUE(StringIO::format(nullptr).isEmpty());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
    // GCC warns about empty format strings, and they are meant here, so the warning is off for
    // just these lines.
    EXPECT_TRUE(StringIO::format("").isEmpty());
    StringIO s("x");
    s.printLn("");
#pragma GCC diagnostic pop
    // %c with 0 writes a NUL into the output, and the result ends there, without the b.
    EXPECT_EQ(str(StringIO::format("a%cb", 0)), "a");
    EXPECT_EQ(str(s), "x\n");
    s.print("%03d", 5).printLn("%s", "!");
    EXPECT_EQ(str(s), "x\n005!\n");
    // Around the size of the first buffer, with and without a NUL inside.
    for (std::size_t n : {100u, 254u, 255u, 256u, 5000u}) {
        std::string const longText(n, 'L');
        EXPECT_EQ(str(StringIO::format("%s", longText.c_str())), longText) << n;
        // The length vsnprintf returns counts the NUL and "tail" too, n + 5 bytes in all. The
        // result must still end after longText, also when the output did not fit the first buffer.
        EXPECT_EQ(str(StringIO::format("%s%c%s", longText.c_str(), 0, "tail")), longText) << n;
    }
}

// A negative length from vsnprintf (a wide character the "C" locale cannot
// encode) gives the empty text; print appends nothing
// and printLn only its newline.
TEST(StringIO, FailedVsnprintfGivesEmpty) {
    // The conversions below fail only in a locale that cannot encode the character, so any other
    // locale ends the test here. A null second argument queries the locale without changing it.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    std::string const big(300, 'z');
    EXPECT_TRUE(StringIO::format("%ls", L"\u00e9").isEmpty());
    // 300 bytes come before the failing character. Whatever was produced ahead of the error must
    // be dropped as well.
    EXPECT_TRUE(StringIO::format("%s%ls", big.c_str(), L"\u00e9").isEmpty());
    StringIO s("x");
    s.print("%ls", L"\u00e9").printLn("%ls", L"\u00e9");
    EXPECT_EQ(str(s), "x\n");
}

TEST(StringIO, EscapeAndUnescape) {
    StringIO s("a\"\\b");
    s.escape();
    // Quotes and backslashes each get a backslash in front, so the 4 bytes become 6.
    EXPECT_EQ(str(s), "a\\\"\\\\b");
    s.unescape();
    EXPECT_EQ(str(s), "a\"\\b");
    // The text is a, backslash, n. Only an escaped quote or backslash is undone, so this pair
    // keeps both of its bytes and does not become a newline.
    StringIO n("a\\n");
    n.unescape();
    EXPECT_EQ(str(n), "a\\n");
    StringIO e;
    e.escape().unescape();
    EXPECT_TRUE(e.isEmpty());

    // 33 bytes with two escaped pairs shrink to 31 and come back inline.
    std::string const text = std::string(14, 'x') + "\\\"" + std::string(15, 'y') + "\\\\";
    // 14 + 2 + 15 + 2 bytes. Each of the two pairs loses one byte, which lands exactly on the
    // longest inline length, and the 'z' appended later has to move the text out again.
    ASSERT_EQ(text.size(), 33u);
    StringIO l(text.c_str());
    l.unescape();
    EXPECT_EQ(l.len(), 31u);
    EXPECT_EQ(str(l), std::string(14, 'x') + "\"" + std::string(15, 'y') + "\\");
    l << 'z';
    EXPECT_EQ(str(l), std::string(14, 'x') + "\"" + std::string(15, 'y') + "\\z");

    // escape() then unescape() gives the text back, long ones included.
    std::string const mixed = "say \"hi\" to C:\\dir\\file and \\\" more text here";
    // The text already contains a backslash followed by a quote. Unless escape() doubled that
    // backslash too, unescape() could not restore it.
    StringIO m(mixed.c_str());
    m.escape().unescape();
    EXPECT_EQ(str(m), mixed);
}

TEST(StringIO, LongAppendRunKeepsEveryByte) {
    StringIO s;
    std::string expect;
    for (int i = 0; i < 10000; ++i) {
        s << i << ',';
        expect += std::to_string(i) + ",";
    }
    EXPECT_EQ(str(s), expect);
    // 38890 digits and 10000 commas make 48890 bytes, so the block is replaced many times on the
    // way. Comparing the length as well catches bytes that str() would not see behind a NUL.
    EXPECT_EQ(s.len(), expect.size());
}

} // namespace

// ---- rendering of typed buffer views ----

namespace {

using qv::BufRef;

// The view refers to the memory at p, which has to outlive it. A stride of 0 means that elements
// follow each other without gaps, and offset counts bytes from p to the first element.
BufRef viewOf(void const* p, BufRef::Type type, std::uint64_t count, std::uint64_t stride = 0,
              std::uint64_t offset = 0) {
    return BufRef{const_cast<void*>(p), type, count, stride, offset, false};
}

TEST(StringIORender, EdgeCaseTable) {
    int const ints[] = {1, -2, 3};
    float const vec2[] = {0.5f, 1.0f, 2.0f, 3.25f};
    unsigned char const abc[] = {'a', 'b', 'c'};
    bool const bools[] = {true, false};
    void* const ptrs[] = {nullptr, nullptr, nullptr};
    struct Row {
        char const* name;
        BufRef view;
        bool compress;
        char const* text;
    };
    // Only byte data is compressed when the flag is set; Int32 and Vec2f are written as numbers
    // either way. In ".1.3.22." the 3 is the uncompressed length and 22 the number of hex digits
    // that follow. Null pointers print nothing, so three of them leave just the two separating
    // spaces. A null address, a count of 0 and a type outside the known ones give an empty text.
    Row const rows[] = {
        {"Int32", viewOf(ints, BufRef::Int32, 3), true, "1 -2 3"},
        {"Vec2f", viewOf(vec2, BufRef::Vec2f, 2), true, "0.5 1 2 3.25"},
        {"Byte compressed", viewOf(abc, BufRef::Byte, 3), true, ".1.3.22.789c4b4c4a0600024d0127"},
        {"Byte plain", viewOf(abc, BufRef::Byte, 3), false, "97 98 99"},
        {"Bool plain", viewOf(bools, BufRef::Bool, 2), false, "true false"},
        {"Ptr", viewOf(ptrs, BufRef::Ptr, 3), true, "  "},
        {"null ptr", viewOf(nullptr, BufRef::Int32, 3), true, ""},
        {"count 0", viewOf(ints, BufRef::Int32, 0), true, ""},
        {"Null type", viewOf(ptrs, BufRef::Null, 3), true, ""},
        {"type 60", viewOf(ints, static_cast<BufRef::Type>(60), 3), true, ""},
        {"type -1", viewOf(ints, static_cast<BufRef::Type>(-1), 3), true, ""},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(str(StringIO(r.view, r.compress)), r.text) << r.name;
    }
    // operator<< renders compressed and appends.
    StringIO s("x=");
    s << viewOf(abc, BufRef::Byte, 3);
    EXPECT_EQ(str(s), "x=.1.3.22.789c4b4c4a0600024d0127");
}

// One view per component type family, each element's components read at
// any alignment.
TEST(StringIORender, EveryComponentFamily) {
    // The vectors are named locals because the views in the table refer to their elements, which
    // must live until the loop has finished.
    qv::ds::BoolVector const b{true, false, true};
    qv::ds::CharVector const c{-128, 0, 127};
    qv::ds::ByteVector const y{0, 200, 255};
    qv::ds::Int16Vector const i16{-32768, 32767};
    // The smallest int is written as a difference because 2147483648 does not fit in an int, and
    // the minus sign is applied only after the literal has its type.
    qv::ds::Int32Vector const i32{-2147483647 - 1, 2147483647};
    qv::ds::Int64Vector const i64{std::numeric_limits<long long>::min(), 1};
    qv::ds::UInt16Vector const u16{65535};
    qv::ds::UInt32Vector const u32{4294967295u};
    qv::ds::UInt64Vector const u64{18446744073709551615ull};
    qv::ds::FloatVector const f{0.1f, -2.5f, 1e-6f};
    qv::ds::DoubleVector const d{1.0 / 3.0, 100.0, -0.0};
    qv::ds::Vec3iVector const v3i{{1, 2, 3}};
    qv::ds::Vec2uVector const v2u{{4, 5}};
    qv::ds::Vec4dVector const v4d{{0.5, 1, 1.25, 2}};
    qv::ds::Rgb8Vector const rgb{{1, 2, 3}};
    struct Row {
        char const* name;
        BufRef view;
        char const* text;
    };
    Row const rows[] = {
        {"Bool", b, "true false true"},
        {"Char", c, "-128 0 127"},
        {"Byte", y, "0 200 255"},
        {"Int16", i16, "-32768 32767"},
        {"Int32", i32, "-2147483648 2147483647"},
        {"Int64", i64, "-9223372036854775808 1"},
        {"UInt16", u16, "65535"},
        {"UInt32", u32, "4294967295"},
        {"UInt64", u64, "18446744073709551615"},
        {"Float", f, "0.1 -2.5 0"},
        {"Double", d, "0.333333333333 100 -0"},
        {"Vec3i", v3i, "1 2 3"},
        {"Vec2u", v2u, "4 5"},
        {"Vec4d", v4d, "0.5 1 1.25 2"},
        {"Rgb8 plain", rgb, "1 2 3"},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(str(StringIO(r.view, false)), r.text) << r.name;
        // For a typeElemSize() of 1 the flag would turn the data into compressed text, so those
        // views are compared only as plain numbers. For wider types the flag must make no
        // difference.
        if (r.view.typeElemSize() != 1) {
            EXPECT_EQ(str(StringIO(r.view, true)), r.text) << r.name;
        }
    }
}

TEST(StringIORender, StridedOffsetAndMisalignedViews) {
    // Records of {double, int, pad}: render only the int of each, placed at an
    // odd address so a typed load would be misaligned.
    unsigned char raw[1 + 3 * 16] = {};
    for (int i = 0; i < 3; ++i) {
        int const v = (i + 1) * -1000;
        // The int of record i starts at 1 + 16 * i + 8, that is at 9, 25 and 41. memcpy writes it
        // there without needing an aligned address.
        std::memcpy(raw + 1 + i * 16 + 8, &v, sizeof v);
    }
    // Offset 9 is the leading byte plus the 8 bytes of the double, and stride 16 leads from one
    // record to the next.
    EXPECT_EQ(str(StringIO(viewOf(raw, BufRef::Int32, 3, 16, 9), false)), "-1000 -2000 -3000");

    double const dbl[] = {1.5, 2.5};
    unsigned char odd[1 + sizeof dbl];
    std::memcpy(odd + 1, dbl, sizeof dbl);
    // Packed doubles that begin one byte into the buffer. They are wider than a byte, so they come
    // out as numbers although the flag is set.
    EXPECT_EQ(str(StringIO(viewOf(odd, BufRef::Double, 2, 0, 1), true)), "1.5 2.5");

    // Strided bytes are gathered before compression: every other byte of
    // "aXbXcX" compresses as "abc".
    unsigned char const spaced[] = {'a', 'X', 'b', 'X', 'c', 'X'};
    EXPECT_EQ(str(StringIO(viewOf(spaced, BufRef::Byte, 3, 2), true)), ".1.3.22.789c4b4c4a0600024d0127");
    // Starting one byte later, the same stride hits the three X instead, and 88 is the code of
    // 'X'.
    EXPECT_EQ(str(StringIO(viewOf(spaced, BufRef::Byte, 3, 2, 1), false)), "88 88 88");

    // Rgba8 elements spaced 8 bytes apart: only each element's 4 bytes count.
    unsigned char const rgba[] = {1, 2, 3, 4, 9, 9, 9, 9, 5, 6, 7, 8, 9, 9, 9, 9};
    // Each element takes 4 of every 8 bytes, so the 9s between them must not reach the compressed
    // data.
    StringIO const packed(viewOf(rgba, BufRef::Rgba8, 2, 8), true);
    qv::String err;
    // Two elements of four bytes make the 8 passed here. An empty err afterwards is the sign of
    // success.
    qv::ds::Vector<unsigned char> const back = qv::decompress(qv::String(packed.buf()), err, 8);
    EXPECT_STREQ(err.buf(), "");
    ASSERT_EQ(back.size(), 8u);
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(back[i], i + 1);
    EXPECT_EQ(str(StringIO(viewOf(rgba, BufRef::Rgba8, 2, 8), false)), "1 2 3 4 5 6 7 8");
}

TEST(StringIORender, FailedCompressionStatesTheRealLength) {
    unsigned char const abc[] = {'a', 'b', 'c'};
    // The flag is global, so it is set for this one construction and cleared before any check
    // runs. Left on, it would make compression fail in later tests too.
    g_failCompression = true;
    StringIO const text(viewOf(abc, BufRef::Byte, 3), true);
    g_failCompression = false;
    // Not ".1.0.0.", which a reader would accept as an empty array.
    EXPECT_EQ(str(text), ".1.3.0.");
    qv::String err;
    // Because the text states 3 bytes and carries none, decompress() can tell the failure from an
    // empty array: it returns no elements, but puts a message in err. Looking only at the returned
    // vector would miss it.
    EXPECT_TRUE(qv::decompress(qv::String(text.buf()), err).empty());
    EXPECT_STREQ(err.buf(), "decompressed length mismatch, expected 3, found 0");
}

TEST(StringIORender, CompressedByteViewsRoundTrip) {
    std::vector<unsigned char> bytes(5000);
    // i * 7 runs through the byte values and i / 13 keeps shifting them, so the data is neither
    // constant nor a plain cycle of 256 bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 13);
    StringIO const text(viewOf(bytes.data(), BufRef::Byte, bytes.size()), true);
    qv::String err;
    qv::ds::Vector<unsigned char> const back = qv::decompress(qv::String(text.buf()), err, bytes.size());
    EXPECT_STREQ(err.buf(), "");
    // memcmp reads bytes.size() bytes from both sides, so a shorter result has to end the test
    // before it.
    ASSERT_EQ(back.size(), bytes.size());
    EXPECT_EQ(std::memcmp(back.data(), bytes.data(), bytes.size()), 0);
}

} // namespace
