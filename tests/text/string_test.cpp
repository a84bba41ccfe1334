/*
 * Exercises qv::String from construction through concatenation, comparison, character classes and
 * hashing, mostly by its public calls and partly through the qv::impl helpers that work on the
 * body behind a handle. Expected texts sit in tables and are compared as std::string, so a wrong
 * length fails as well as wrong content. Equal text and shared storage are tested apart:
 * operator== answers the first, sameBody() the second. expectWellFormed() ties length, terminator
 * and hash together for strings that were built along different paths. Each test builds its own
 * strings, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "qv/hash.h"
#include "qv/string.h"
#include "text/string_body.h"

using qv::String;

namespace {

// Takes len() bytes instead of stopping at the terminator, so a length that disagrees with the
// text gives a different std::string and fails the comparison.
std::string bytes(String const& s) { return std::string(s.buf(), s.len()); }

bool sameBody(String const& a, String const& b) { return qv::impl::sameBody(a, b); }

// The rule a String must meet however it was made: no NUL inside the counted length, a null
// bytes() and hash 0 when empty, and otherwise a hash equal to qv::hash over exactly len() bytes.
void expectWellFormed(String const& s) {
    EXPECT_EQ(s.len(), std::strlen(s.buf()));
    if (s.len() == 0) {
        EXPECT_EQ(qv::impl::bodyOf(s)->bytes(), nullptr);
        EXPECT_EQ(s.hash(), 0u);
    } else {
        EXPECT_EQ(s.hash(), qv::hash(s.buf(), s.len()));
    }
}

} // namespace

TEST(StringConstruct, EmptyStringsHaveOwnBodiesAndShareTheStaticText) {
    String a, b;
    EXPECT_FALSE(sameBody(a, b));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), 0u);
    // Equal buf() pointers do not prove a shared body: these two strings have different bodies and
    // the same text address. That is why sharing is checked with sameBody().
    EXPECT_EQ(a.buf(), b.buf());
    EXPECT_NE(a.buf(), nullptr);
    expectWellFormed(a);
}

TEST(StringConstruct, FromBytes) {
    struct Row {
        char const* text;
        std::size_t n;
        std::string expected;
    };
    // n is an upper limit and a NUL ends the text earlier, so {"a\0b", 3} gives "a" and {"abc",
    // 10} gives "abc". An n of 0 means no limit, so {"abc", 0} gives the whole "abc". A null
    // pointer gives the empty string for either kind of n.
    Row const rows[] = {
        {"abc", 2, "ab"}, {"abc", 10, "abc"}, {"a\0b", 3, "a"}, {nullptr, 5, ""},
        {"", 5, ""},      {"abc", 0, "abc"},  {"", 0, ""},      {nullptr, 0, ""},
    };
    for (Row const& r : rows) {
        String s(r.text, r.n);
        EXPECT_EQ(bytes(s), r.expected) << (r.text ? r.text : "(null)") << " n=" << r.n;
        expectWellFormed(s);
    }
}

TEST(StringConstruct, ReadsAtMostNBytes) {
    // No terminator follows the z, so a constructor that looked for one past n would read outside
    // the array.
    char unterminated[3] = {'x', 'y', 'z'};
    EXPECT_EQ(bytes(String(unterminated, 3)), "xyz");
}

TEST(StringConstruct, FromCharsAndBool) {
    EXPECT_EQ(bytes(String('x', 3)), "xxx");
    // Repeating NUL gives the empty string and not three counted zero bytes, which keeps len()
    // equal to strlen(buf()).
    EXPECT_EQ(bytes(String('\0', 3)), "");
    EXPECT_EQ(bytes(String('x', 0)), "");
    EXPECT_EQ(bytes(String('\0')), "");
    EXPECT_EQ(bytes(String('q')), "q");
    EXPECT_EQ(bytes(String(true)), "true");
    EXPECT_EQ(bytes(String(false)), "false");
}

TEST(StringConstruct, PointersNeverBecomeBool) {
    EXPECT_EQ(bytes(String("abc")), "abc");
    // The language converts a pointer to bool implicitly, so without a text overload that matches
    // better, p would turn into "true".
    char const* p = "xy";
    String s = p;
    EXPECT_EQ(bytes(s), "xy");
    char buf[] = "mutable";
    EXPECT_EQ(bytes(String(buf)), "mutable");
    // The = form also needs an implicit constructor, and nullptr has to select one overload
    // without ambiguity.
    String n = nullptr;
    EXPECT_TRUE(n.isEmpty());
}

// A count that cannot be held is an allocation failure, never a length
// without bytes.
TEST(StringConstruct, HugeRepeatCountThrowsBadAlloc) {
    // ~0ull is 2^64 - 1, so adding one byte for a terminator would wrap to 0 and ask for a tiny
    // block. 1ull << 62 does not wrap but is far more than an allocation can supply. Both must end
    // in the same exception.
    EXPECT_THROW(String('x', ~0ull), std::bad_alloc);
    EXPECT_THROW(String('x', 1ull << 62), std::bad_alloc);
}

TEST(StringConstruct, FromUtf16) {
    struct Row {
        std::u16string units;
        std::string expected;
    };
    // A high and a low surrogate combine into one code point: D83D DE00 is U+1F600, four bytes in
    // UTF-8. A half without its partner becomes U+FFFD (EF BF BD), and the unit after it is still
    // converted, as the A in the third row shows. That row's literals are split because a hex
    // escape would take the A as one more digit.
    Row const rows[] = {
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"\xDE00", "\xEF\xBF\xBD"},
        {u"\xD83D"
         u"A",
         "\xEF\xBF\xBD"
         "A"},
        {u"\xD83D", "\xEF\xBF\xBD"},
        {u"A\x00E9\x4E2D", "A\xC3\xA9\xE4\xB8\xAD"},
        {u"", ""},
    };
    for (Row const& r : rows) {
        // char16_t and unsigned short are distinct types, hence the cast. c_str() supplies the
        // zero unit that ends the text.
        String s(reinterpret_cast<unsigned short const*>(r.units.c_str()));
        EXPECT_EQ(bytes(s), r.expected);
        expectWellFormed(s);
    }
    EXPECT_TRUE(String(static_cast<unsigned short const*>(nullptr)).isEmpty());
}

TEST(StringConstruct, FromUtf32) {
    struct Row {
        std::vector<unsigned int> units;
        std::string expected;
    };
    // A value above 0x10FFFF becomes U+FFFD, but the surrogate value 0xD800 is encoded as it
    // stands, in three bytes, unlike a lone surrogate in UTF-16 input. The first zero unit ends
    // the text, so {0x41, 0, 0x42, 0} gives "A".
    Row const rows[] = {
        {{0x110000, 0}, "\xEF\xBF\xBD"},
        {{0xD800, 0}, "\xED\xA0\x80"},
        {{0x41, 0xE9, 0x4E2D, 0x1F600, 0}, "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {{0x41, 0, 0x42, 0}, "A"},
        {{0}, ""},
    };
    for (Row const& r : rows) {
        // A vector adds no terminator of its own, so each row has to carry a 0 unit.
        String s(r.units.data());
        EXPECT_EQ(bytes(s), r.expected);
        expectWellFormed(s);
    }
    EXPECT_TRUE(String(static_cast<unsigned int const*>(nullptr)).isEmpty());
}

TEST(StringConstruct, UnitHelpersStopAtTheLimit) {
    // Neither array here ends in 0, so only the limit stops the reading. It counts units and not
    // code points: 3 falls between D83D and DE00.
    unsigned short const u16[] = {'a', 'b', 0xD83D, 0xDE00, 'c'};
    EXPECT_EQ(bytes(qv::impl::utf16ToString(u16, 2)), "ab");
    // A pair cut by the limit is a lone high surrogate.
    EXPECT_EQ(bytes(qv::impl::utf16ToString(u16, 3)), "ab\xEF\xBF\xBD");
    unsigned int const u32[] = {'a', 'b', 'c'};
    EXPECT_EQ(bytes(qv::impl::utf32ToString(u32, 3)), "abc");
}

TEST(StringBody, FactoriesKeepTheInvariants) {
    // The count of 5 covers the NUL at index 2, which still ends the text, so the length becomes
    // 2.
    String s = qv::impl::makeString("ab\0cd", 5);
    EXPECT_EQ(bytes(s), "ab");
    expectWellFormed(s);
    // Here a count of 0 means no bytes, whereas for the String constructor it means no limit.
    EXPECT_TRUE(qv::impl::makeString("x", 0).isEmpty());
    char* block = qv::impl::allocBytes(3);
    // allocBytes() is given the text length, and the four bytes copied include the terminator, so
    // its block must have room for length plus one.
    std::memcpy(block, "xyz", 4);
    String a = qv::impl::adoptString(block, 3);
    EXPECT_EQ(bytes(a), "xyz");
    expectWellFormed(a);
}

// create() may be handed its own bytes: it must read them before freeing.
TEST(StringBody, CreateFromOwnBytes) {
    // This is the body type itself and not the qv::String handle. Its count of 0 also reads up to
    // the NUL.
    qv::impl::String body("hello world", 0);
    // buf() + 6 points at the w of "world", inside the very block that create() replaces.
    body.create(body.buf() + 6, 0);
    EXPECT_EQ(std::string(body.buf()), "world");
    EXPECT_EQ(body.len(), 5u);
    EXPECT_EQ(body.hash(), qv::hash("world", 5));
    // Emptying a body that held text must reset the hash along with the length and the pointer, or
    // it would keep the hash of "world".
    body.create(nullptr, 0);
    EXPECT_EQ(body.len(), 0u);
    EXPECT_EQ(body.hash(), 0u);
    EXPECT_EQ(body.bytes(), nullptr);
}

TEST(StringAccess, IndexAndAccessors) {
    String s("abc");
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s[2], 'c');
    // Index 3 is the terminator's place and 100 lies far outside the text. Both give 0, so an
    // index past the end needs no check by the caller.
    EXPECT_EQ(s[3], 0);
    EXPECT_EQ(s[100], 0);
    EXPECT_FALSE(s.isEmpty());
    EXPECT_EQ(s.hash(), String::hash("abc"));
    EXPECT_EQ(String::hash(nullptr), 0u);
    EXPECT_EQ(String::hash(""), 0u);
}

TEST(StringConcat, SharesBodiesWithAnEmptySide) {
    String s("abc"), e;
    // With one side empty the other side's body becomes the result, and no text is copied. Two
    // empty sides give the body of e, not a fresh empty one.
    EXPECT_TRUE(sameBody(e + s, s));
    EXPECT_TRUE(sameBody(s + e, s));
    EXPECT_TRUE(sameBody(e + e, e));
    String ab("ab"), cd("cd");
    String abcd = ab + cd;
    EXPECT_EQ(bytes(abcd), "abcd");
    EXPECT_FALSE(sameBody(abcd, ab));
    expectWellFormed(abcd);
    EXPECT_EQ(bytes(ab + "x"), "abx");
    EXPECT_EQ(bytes(ab + 'y'), "aby");
}

TEST(StringConcat, AppendOperators) {
    String s("ab");
    String before = s;
    // Appending nothing keeps s on the body it shares with before. Appending 'x' then moves s to
    // another body, which is why before still reads "ab" at the end.
    s += "";
    EXPECT_TRUE(sameBody(s, before));
    s << 'x';
    EXPECT_EQ(bytes(s), "abx");
    String kept = s;
    // A NUL character counts as empty text here, so it neither lengthens s nor gives it a new
    // body.
    s << '\0';
    EXPECT_TRUE(sameBody(s, kept));
    s << String("yz") << "!";
    EXPECT_EQ(bytes(s), "abxyz!");
    EXPECT_EQ(bytes(before), "ab");
    String out;
    s >> out;
    EXPECT_TRUE(sameBody(s, out));
}

TEST(StringAssign, RebindsAndKeepsSelfAssignmentAlive) {
    String s("abc");
    String copy = s;
    EXPECT_TRUE(sameBody(s, copy));
    // Assignment points s at another body and leaves the shared one untouched, so copy keeps
    // "abc".
    s = "xyz";
    EXPECT_EQ(bytes(s), "xyz");
    EXPECT_EQ(bytes(copy), "abc");
    s = 'q';
    EXPECT_EQ(bytes(s), "q");
    String& alias = s;
    // Releasing the old body before taking hold of the new one would destroy the text here, since
    // both are the same body.
    s = alias;
    EXPECT_EQ(bytes(s), "q");
    String moved("m");
    s = std::move(moved);
    EXPECT_EQ(bytes(s), "m");
}

TEST(StringEquality, WithStringsTextsAndChars) {
    EXPECT_TRUE(String("A") == 'A');
    // A NUL character and a null pointer both stand for the empty text, so they equal an empty
    // String and differ from "A".
    EXPECT_TRUE(String() == '\0');
    EXPECT_TRUE(String() == "");
    EXPECT_TRUE(String() == nullptr);
    EXPECT_FALSE(String("A") == "a");
    EXPECT_FALSE(String("A") == '\0');
    EXPECT_TRUE(String("abc") == String("abc"));
    EXPECT_FALSE(String("abc") == String("abd"));
    EXPECT_FALSE(String("abc") == String("ab"));
    EXPECT_TRUE(String("abc") != "abd");
    EXPECT_TRUE(String("abc") != 'a');
}

TEST(StringCompare, Table) {
    struct Row {
        char const* a;
        char const* b;
        bool ignoreCase;
        int expected;
    };
    // Bytes compare as signed char, so C3 (-61) sorts before 'a' (97). Case folds to lower: '['
    // (0x5B) is above 'A' (0x41) but below 'a' (0x61), hence 1 without ignoreCase and -1 with it.
    // A prefix sorts before the longer text. Results are exactly -1, 0 or 1.
    Row const rows[] = {
        {"abc", "abd", false, -1},     {"abc", "ab", false, 1},     {"ab", "abc", false, -1},
        {"ABC", "abc", true, 0},       {"[", "A", false, 1},        {"[", "A", true, -1},
        {"\xC3\xA9", "a", false, -1},  {"a", "\xC3\xA9", false, 1}, {"\xC3\xA9", "a", true, -1},
        {"Zebra", "apple", false, -1}, {"Zebra", "apple", true, 1}, {"", "", false, 0},
        {"", "a", false, -1},          {"a", "", true, 1},          {"same", "same", true, 0},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(String(r.a).compare(String(r.b), r.ignoreCase), r.expected) << r.a << " / " << r.b;
        EXPECT_EQ(String::compare(r.a, r.b, r.ignoreCase), r.expected) << r.a << " / " << r.b;
    }
    EXPECT_TRUE(String("\xC3\xA9") < String("a"));
    EXPECT_TRUE(String("b") > String("a"));
    EXPECT_EQ(String("ABC").compareNoCase("abc"), 0);
    EXPECT_EQ(String::compareNoCase("ABD", "abc"), 1);
}

TEST(StringCompare, LongTextsFindTheFirstSignedDifference) {
    std::string a(200, 'x'), b(200, 'x');
    // C3 is negative as a signed byte and so below 'x', which makes a the greater text although
    // 0xC3 is above 'x' unsigned.
    b[150] = '\xC3';
    EXPECT_EQ(String(a.c_str()).compare(String(b.c_str())), 1);
    EXPECT_EQ(String(b.c_str()).compare(String(a.c_str())), -1);
    b[150] = 'x';
    b[199] = 'y';
    EXPECT_EQ(String(a.c_str()).compare(String(b.c_str())), -1);
}

// Every length and first-difference position around the block sizes of the
// comparison, with the differing bytes on both sides of 0x80.
TEST(StringCompare, AgreesWithSignedBytewiseOrderAtEveryPosition) {
    // A plain model of the order: the first differing byte decides, and without one the shorter
    // text comes first. The casts keep it signed on platforms where char is unsigned.
    auto reference = [](std::string const& a, std::string const& b) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i]) return static_cast<signed char>(a[i]) < static_cast<signed char>(b[i]) ? -1 : 1;
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    };
    for (std::size_t n = 1; n <= 40; ++n) {
        for (std::size_t at = 0; at < n; ++at) {
            // 'a' and C3 sort below 'm' and 'z' above it, so both outcomes occur at each position.
            // Compared unsigned, C3 would fall on the other side of 'm'.
            for (char other : {'a', '\xC3', 'z'}) {
                std::string a(n, 'm'), b(n, 'm');
                b[at] = other;
                EXPECT_EQ(String(a.c_str()).compare(String(b.c_str())), reference(a, b)) << n << " " << at;
                EXPECT_EQ(String(b.c_str()).compare(String(a.c_str())), reference(b, a)) << n << " " << at;
            }
        }
        // With no differing byte, only the length may decide, and equal lengths must give 0.
        std::string a(n, 'm');
        EXPECT_EQ(String(a.c_str()).compare(String((a + "x").c_str())), -1);
        EXPECT_EQ(String(a.c_str()).compare(String(a.c_str())), 0);
    }
}

TEST(StringCompare, StaticNullsAndChars) {
    // In the static form a null text compares as the empty one, on either side.
    EXPECT_EQ(String::compare(nullptr, "", false), 0);
    EXPECT_EQ(String::compare(nullptr, "x", false), -1);
    EXPECT_EQ(String::compare("x", nullptr, false), 1);
    EXPECT_EQ(String::compare(static_cast<char const*>(nullptr), nullptr, true), 0);
    EXPECT_EQ(String::compare('a', 'b'), -1);
    EXPECT_EQ(String::compare('A', 'a', true), 0);
    // 0x80 is -128 as a signed byte, so single characters follow the same order as texts.
    EXPECT_EQ(String::compare('\x80', 'a'), -1);
}

TEST(StringStatics, NullAndEmptyTests) {
    EXPECT_TRUE(String::isNull(static_cast<char const*>(nullptr)));
    EXPECT_FALSE(String::isNull(""));
    EXPECT_TRUE(String::isEmpty(""));
    // A null text is not empty by this test. Only isNullOrEmpty() covers both cases.
    EXPECT_FALSE(String::isEmpty(static_cast<char const*>(nullptr)));
    EXPECT_TRUE(String::isNullOrEmpty(static_cast<char const*>(nullptr)));
    EXPECT_TRUE(String::isNullOrEmpty(""));
    EXPECT_FALSE(String::isNullOrEmpty("a"));
    EXPECT_TRUE(String::isNull('\0'));
    EXPECT_FALSE(String::isNull('a'));
}

// The ASCII character helpers, one row per byte: bytes from 0x80 up are
// never letters, digits or printable, and have no case.
TEST(StringChars, Table) {
    struct Row {
        char c;
        bool upper, lower, letter, digit, hex;
        // 0 is also the value for characters that are no hex digit, such as 'G', so the hex column
        // is needed to tell them from '0'.
        int hexValue;
        // Only ' ' counts as space. white adds tab, newline and carriage return, but neither '\v'
        // nor '\f'.
        bool space, white, printable;
        char toUpper, toLower;
    };
    // clang-format off
    Row const rows[] = {
        //  c     up  low letter digit hex  val space white print  toUpper toLower
        {'A',    1,  0,  1,     0,    1,   10, 0,    0,    1,     'A',    'a'},
        {'F',    1,  0,  1,     0,    1,   15, 0,    0,    1,     'F',    'f'},
        {'f',    0,  1,  1,     0,    1,   15, 0,    0,    1,     'F',    'f'},
        {'G',    1,  0,  1,     0,    0,   0,  0,    0,    1,     'G',    'g'},
        {'g',    0,  1,  1,     0,    0,   0,  0,    0,    1,     'G',    'g'},
        {'Z',    1,  0,  1,     0,    0,   0,  0,    0,    1,     'Z',    'z'},
        {'q',    0,  1,  1,     0,    0,   0,  0,    0,    1,     'Q',    'q'},
        {'@',    0,  0,  0,     0,    0,   0,  0,    0,    1,     '@',    '@'},
        {'[',    0,  0,  0,     0,    0,   0,  0,    0,    1,     '[',    '['},
        {'`',    0,  0,  0,     0,    0,   0,  0,    0,    1,     '`',    '`'},
        {'{',    0,  0,  0,     0,    0,   0,  0,    0,    1,     '{',    '{'},
        {'0',    0,  0,  0,     1,    1,   0,  0,    0,    1,     '0',    '0'},
        {'7',    0,  0,  0,     1,    1,   7,  0,    0,    1,     '7',    '7'},
        {'9',    0,  0,  0,     1,    1,   9,  0,    0,    1,     '9',    '9'},
        {' ',    0,  0,  0,     0,    0,   0,  1,    1,    1,     ' ',    ' '},
        {'\t',   0,  0,  0,     0,    0,   0,  0,    1,    0,     '\t',   '\t'},
        {'\n',   0,  0,  0,     0,    0,   0,  0,    1,    0,     '\n',   '\n'},
        {'\r',   0,  0,  0,     0,    0,   0,  0,    1,    0,     '\r',   '\r'},
        {'\v',   0,  0,  0,     0,    0,   0,  0,    0,    0,     '\v',   '\v'},
        {'\f',   0,  0,  0,     0,    0,   0,  0,    0,    0,     '\f',   '\f'},
        {'~',    0,  0,  0,     0,    0,   0,  0,    0,    1,     '~',    '~'},
        {'\x7F', 0,  0,  0,     0,    0,   0,  0,    0,    0,     '\x7F', '\x7F'},
        {'\x80', 0,  0,  0,     0,    0,   0,  0,    0,    0,     '\x80', '\x80'},
        {'\xB0', 0,  0,  0,     0,    0,   0,  0,    0,    0,     '\xB0', '\xB0'},
        {'\xC9', 0,  0,  0,     0,    0,   0,  0,    0,    0,     '\xC9', '\xC9'},
        {'\xE9', 0,  0,  0,     0,    0,   0,  0,    0,    0,     '\xE9', '\xE9'},
    };
    // clang-format on
    for (Row const& r : rows) {
        // Going through unsigned char names a failing row 0x80 as 128 and not as -128.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(r.c)));
        EXPECT_EQ(String::isUpper(r.c), r.upper);
        EXPECT_EQ(String::isLower(r.c), r.lower);
        EXPECT_EQ(String::isLetter(r.c), r.letter);
        EXPECT_EQ(String::isDigit(r.c), r.digit);
        EXPECT_EQ(String::isHexDigit(r.c), r.hex);
        EXPECT_EQ(String::toHexDigit(r.c), r.hexValue);
        EXPECT_EQ(String::isSpace(r.c), r.space);
        EXPECT_EQ(String::isWhitespace(r.c), r.white);
        EXPECT_EQ(String::isPrintable(r.c), r.printable);
        EXPECT_EQ(String::toUpper(r.c), r.toUpper);
        EXPECT_EQ(String::toLower(r.c), r.toLower);
    }
    EXPECT_EQ(bytes(String::toHex(0xAB)), "ab");
    EXPECT_EQ(bytes(String::toHex(0)), "00");
    EXPECT_EQ(bytes(String::toHex(0xFF)), "ff");
    // toDigit() subtracts '0' without a range check: 97 - 48 = 49.
    EXPECT_EQ(String::toDigit('a'), 49);
    // A byte from 0x80 up is its signed value, whatever the sign of char.
    EXPECT_EQ(String::toDigit('\xB0'), -80 - '0');
}

// Code points through utf8proc; one without case counts as both.
TEST(StringChars, CodePointCase) {
    EXPECT_TRUE(String::isUpper(0x4E2Du));
    EXPECT_TRUE(String::isUpper(0x4E2D));
    EXPECT_TRUE(String::isLower(0x4E2D));
    // As a code point 0xE9 is a lower-case letter whose upper case is 0xC9. The char '\xE9' in the
    // table above has no case and maps to itself.
    EXPECT_FALSE(String::isUpper(0xE9));
    EXPECT_EQ(String::toUpper(0xE9u), 0xC9u);
    EXPECT_EQ(String::toLower(0x41), 0x61u);
}

TEST(StringHash, PureFunctionOfTheBytes) {
    EXPECT_EQ(qv::hash("abc", 3), qv::hash(std::string("abc").c_str(), 3));
    EXPECT_NE(qv::hash("abc", 3), qv::hash("abd", 3));
    // The pointer starts one byte into a literal, so neither the address nor its alignment may
    // enter the hash.
    EXPECT_EQ(String("abc").hash(), String(&"xabc"[1]).hash());
}
