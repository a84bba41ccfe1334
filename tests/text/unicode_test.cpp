#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qv/string.h"

namespace {

using qv::String;
using qv::UnicodeIterator;

String bytes(std::string const& s) { return String(s.data(), s.size()); }
std::string bytesOf(String const& s) { return std::string(s.buf(), s.len()); }

// U+FFFD in UTF-8, three bytes long, so cleaning can triple the size of a text. It is defined
// ahead of kCaseRows, whose initialiser joins it to other strings during static initialisation.
std::string const kFFFD = "\xEF\xBF\xBD";

// ---- Decoding ----

struct DecodeRow {
    // Shown by SCOPED_TRACE on failure, since the text itself may not be printable.
    char const* name;
    std::string text;
    std::vector<unsigned int> codePoints;
};

std::vector<DecodeRow> const kDecodeRows = {
    {"empty", "", {}},
    {"ascii and two-byte", "a\xC3\xA9", {0x61, 0xE9}},
    {"invalid byte in the middle", "\x61\xFF\x62", {0x61, 0xFFFD, 0x62}},
    {"four-byte", "\xF0\x9F\x98\x80", {0x1F600}},
    {"lead byte alone", "\xC3", {0xFFFD}},
    {"overlong NUL", "\xC0\x80", {0xFFFD, 0xFFFD}},
    {"overlong three-byte", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
    {"encoded surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"truncated three-byte at the end", "a\xE2\x82", {0x61, 0xFFFD, 0xFFFD}},
    {"truncated four-byte at the end", "\xF0\x9F\x98", {0xFFFD, 0xFFFD, 0xFFFD}},
    {"lone continuation bytes", "\x80\xBFz", {0xFFFD, 0xFFFD, 0x7A}},
    {"valid after invalid", "\xFF\xC3\xA9", {0xFFFD, 0xE9}},
    {"long ascii then multi-byte",
     "abcdefghijklmnop\xE2\x82\xAC",
     {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 0x20AC}},
};

TEST(UnicodeIterator, DecodesEachRow) {
    for (auto const& row : kDecodeRows) {
        SCOPED_TRACE(row.name);
        UnicodeIterator it(bytes(row.text));
        std::vector<unsigned int> got;
        while (it.next()) got.push_back(it.utf32());
        EXPECT_EQ(got, row.codePoints);
        // Once next() has returned false, the three forms read as zero and further calls keep
        // returning false.
        EXPECT_EQ(it.utf32(), 0u);
        EXPECT_EQ(it.utf8()[0], 0);
        EXPECT_EQ(it.utf16()[0], 0);
        EXPECT_FALSE(it.next());
    }
}

TEST(UnicodeIterator, FillsAllThreeForms) {
    struct Row {
        std::string text;
        std::string utf8;
        std::vector<unsigned short> utf16;
        unsigned int utf32;
    };
    // U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
    // 0xD83D and lower ten bits 0x200 give 0xDE00. U+FFFF is the last code point that fits in one
    // unit.
    Row const rows[] = {
        {"a", "a", {0x61}, 0x61},
        {"\xC3\xA9", "\xC3\xA9", {0xE9}, 0xE9},
        {"\xFF", kFFFD, {0xFFFD}, 0xFFFD},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}, 0x1F600},
        {"\xEF\xBF\xBF", "\xEF\xBF\xBF", {0xFFFF}, 0xFFFF},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.utf8);
        UnicodeIterator it(bytes(row.text));
        EXPECT_EQ(it.utf32(), 0u);
        ASSERT_TRUE(it.next());
        EXPECT_EQ(std::string(it.utf8()), row.utf8);
        std::vector<unsigned short> units;
        // The units end with a 0, which works as a stop mark because no row decodes to U+0000.
        for (unsigned short const* u = it.utf16(); *u; ++u) units.push_back(*u);
        EXPECT_EQ(units, row.utf16);
        EXPECT_EQ(it.utf32(), row.utf32);
        it.zero();
        EXPECT_EQ(it.utf32(), 0u);
        EXPECT_EQ(it.utf8()[0], 0);
    }
}

TEST(UnicodeIterator, KeepsItsStringAlive) {
    // The String is a local of the lambda and is gone when next() first runs, so the iterator must
    // hold the text itself instead of pointing into the caller's object.
    UnicodeIterator it = [] {
        String s = bytes("xy");
        return UnicodeIterator(s);
    }();
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.utf32(), unsigned('x'));
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.utf32(), unsigned('y'));
    EXPECT_FALSE(it.next());
}

TEST(Utf8, LengthValidityAndCleaning) {
    struct Row {
        std::string text;
        std::uint64_t ulen;
        bool valid;
        std::string clean;
    };
    Row const rows[] = {
        {"", 0, true, ""},
        {"a\xC3\xA9", 2, true, "a\xC3\xA9"},
        {"\x61\xFF\x62", 3, false, "a" + kFFFD + "b"},
        {"\x61\xFF", 2, false, "a" + kFFFD},
        {"\xC3", 1, false, kFFFD},
        {"\xED\xA0\x80", 3, false, kFFFD + kFFFD + kFFFD},
        {"\xC0\x80", 2, false, kFFFD + kFFFD},
        {"\xF4\x90\x80\x80", 4, false, kFFFD + kFFFD + kFFFD + kFFFD},
        {"\xF4\x8F\xBF\xBF", 1, true, "\xF4\x8F\xBF\xBF"},
        {"0123456789abcdef\xE2\x82", 18, false, "0123456789abcdef" + kFFFD + kFFFD},
        {"0123456789abcdef\xE2\x82\xAC", 17, true, "0123456789abcdef\xE2\x82\xAC"},
        // A bad byte first in an 8-byte word of otherwise ASCII bytes.
        {"\xFF"
         "abcdefg",
         8, false, kFFFD + "abcdefg"},
        {"01234567\xFF"
         "abcdefg",
         16, false, "01234567" + kFFFD + "abcdefg"},
        {"01234567abcdefg\xFF", 16, false, "01234567abcdefg" + kFFFD},
        {"\x80\x80\x80\x80\x80\x80\x80\x80\x80", 9, false,
         [] {
             std::string s;
             for (int i = 0; i < 9; ++i) s += kFFFD;
             return s;
         }()},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        String const s = bytes(row.text);
        EXPECT_EQ(s.ulen(), row.ulen);
        EXPECT_EQ(s.isValidUtf8(), row.valid);
        String const c = s.cleanUtf8();
        EXPECT_EQ(bytesOf(c), row.clean);
        EXPECT_TRUE(c.isValidUtf8());
    }
}

TEST(Utf8, CleanBuildsANewBody) {
    String const s = bytes("abc");
    String const c = s.cleanUtf8();
    EXPECT_EQ(bytesOf(c), "abc");
    // Even text that needs no repair gets a buffer of its own. Both strings are still alive here,
    // so the addresses cannot match through reuse.
    EXPECT_NE(c.buf(), s.buf());
}

// ---- Views ----

struct ViewRow {
    std::string text;
    // Both lists include the closing 0, because a view made from a string counts it in len().
    std::vector<unsigned short> utf16;
    std::vector<unsigned int> utf32;
};

std::vector<ViewRow> const kViewRows = {
    {"", {0}, {0}},
    {"a", {0x61, 0}, {0x61, 0}},
    {"a\xC3\xA9", {0x61, 0xE9, 0}, {0x61, 0xE9, 0}},
    {"\xF0\x9F\x98\x80z", {0xD83D, 0xDE00, 0x7A, 0}, {0x1F600, 0x7A, 0}},
    {"\x61\xFF", {0x61, 0xFFFD, 0}, {0x61, 0xFFFD, 0}},
    {"\xE4\xB8\xAD\xE6\x96\x87", {0x4E2D, 0x6587, 0}, {0x4E2D, 0x6587, 0}},
};

template <class View>
auto unitsOf(View const& v) {
    // v[0] may be a const reference, which a vector cannot hold, so both qualifiers are stripped.
    // The loop goes by len() and not by a 0, so zeros inside the view and at its end are compared
    // too.
    std::vector<std::remove_cv_t<std::remove_reference_t<decltype(v[0])>>> units;
    for (std::uint64_t i = 0; i < v.len(); ++i) units.push_back(v[i]);
    return units;
}

TEST(UtfViews, BuildFromStrings) {
    for (auto const& row : kViewRows) {
        SCOPED_TRACE(row.text);
        String const s = bytes(row.text);
        EXPECT_EQ(unitsOf(s.toUtf16()), row.utf16);
        EXPECT_EQ(unitsOf(s.toUtf32()), row.utf32);

        EXPECT_EQ(s.toUtf16(nullptr), row.utf16.size());
        EXPECT_EQ(s.toUtf32(nullptr), row.utf32.size());
        std::vector<unsigned short> d16(row.utf16.size() + 1, 0x7777);
        std::vector<unsigned int> d32(row.utf32.size() + 1, 0x7777);
        EXPECT_EQ(s.toUtf16(d16.data()), row.utf16.size());
        EXPECT_EQ(s.toUtf32(d32.data()), row.utf32.size());
        EXPECT_EQ(std::vector<unsigned short>(d16.begin(), d16.end() - 1), row.utf16);
        EXPECT_EQ(std::vector<unsigned int>(d32.begin(), d32.end() - 1), row.utf32);
        EXPECT_EQ(d16.back(), 0x7777); // nothing written past len()
        EXPECT_EQ(d32.back(), 0x7777u);
    }
}

TEST(UtfViews, ZeroFilledViews) {
    // A count of zero gives no buffer at all, unlike the view of an empty string, which holds one
    // 0.
    String::Utf16 const none(0ull);
    EXPECT_EQ(none.len(), 0u);
    EXPECT_EQ(none.buf(), nullptr);
    String::Utf32 const none32(0ull);
    EXPECT_EQ(none32.len(), 0u);
    EXPECT_EQ(none32.buf(), nullptr);

    // The count is taken as given: three zeros and a length of 3, with no extra slot for a
    // terminator.
    String::Utf16 const three(3ull);
    EXPECT_EQ(unitsOf(three), (std::vector<unsigned short>{0, 0, 0}));
    String::Utf32 const three32(std::size_t(3));
    EXPECT_EQ(unitsOf(three32), (std::vector<unsigned int>{0, 0, 0}));
}

TEST(UtfViews, CopiesShareTheBody) {
    String::Utf16 const a = String("abc", 0).toUtf16();
    String::Utf16 const b = a;
    EXPECT_EQ(a.buf(), b.buf());
}

// A view filled by hand without a terminating 0 must not be read past its end.
TEST(UtfViews, StringFromUnterminatedView) {
    String::Utf16 v16(3ull);
    v16.buf()[0] = 'a';
    v16.buf()[1] = 0xE9;
    v16.buf()[2] = 'c';
    EXPECT_EQ(bytesOf(String(v16)), "a\xC3\xA9"
                                    "c");

    String::Utf32 v32(3ull);
    v32.buf()[0] = 'x';
    v32.buf()[1] = 0x1F600;
    v32.buf()[2] = 'z';
    EXPECT_EQ(bytesOf(String(v32)), "x\xF0\x9F\x98\x80z");

    // A high surrogate in the last slot has no partner to read.
    String::Utf16 hs(2ull);
    hs.buf()[0] = 'a';
    hs.buf()[1] = 0xD83D;
    EXPECT_EQ(bytesOf(String(hs)), "a" + kFFFD);

    String::Utf16 stop(3ull);
    stop.buf()[0] = 'a';
    stop.buf()[2] = 'b';
    EXPECT_EQ(bytesOf(String(stop)), "a");

    EXPECT_TRUE(String(String::Utf16(0ull)).isEmpty());
    EXPECT_TRUE(String(String::Utf32(0ull)).isEmpty());
}

TEST(UtfViews, RoundTripsValidText) {
    char const* const texts[] = {
        "",
        "plain ascii",
        "a\xC3\xA9",
        "\xE4\xB8\xAD\xE6\x96\x87",
        "\xF0\x9F\x98\x80 smile \xF0\x9F\x98\x80",
        "\xF4\x8F\xBF\xBF\xEF\xBF\xBF\xC2\x80\x7F",
        "Gr\xC3\xBC\xC3\x9F\x65, \xE4\xB8\x96\xE7\x95\x8C!",
    };
    for (char const* t : texts) {
        SCOPED_TRACE(t);
        String const s(t, 0);
        EXPECT_EQ(String(s.toUtf16()), s);
        EXPECT_EQ(String(s.toUtf32()), s);
    }
}

// ---- Case and order ----

using Op = String (String::*)(bool) const;

struct CaseRow {
    char const* name;
    Op op;
    // Passed as the method's only argument. When true, the method works on single bytes and leaves
    // invalid ones alone; when false, it works on code points and writes U+FFFD for invalid bytes.
    bool ascii;
    std::string in;
    std::string out;
};

Op const kUpper = static_cast<Op>(&String::toUpper);
Op const kLower = static_cast<Op>(&String::toLower);
Op const kCap = &String::capitalized;
Op const kUncap = &String::uncapitalized;
Op const kReverse = &String::reverse;

std::vector<CaseRow> const kCaseRows = {
    {"upper ascii keeps non-ascii", kUpper, true, "a\xC3\xA9", "A\xC3\xA9"},
    {"upper unicode", kUpper, false, "a\xC3\xA9", "A\xC3\x89"},
    {"upper ascii keeps invalid", kUpper, true, "a\xFF", "A\xFF"},
    {"upper unicode grows", kUpper, false, "\xC9\x90", "\xE2\xB1\xAF"},
    {"upper empty", kUpper, false, "", ""},
    {"lower unicode replaces invalid", kLower, false, "\x41\xFF", "a" + kFFFD},
    {"lower ascii keeps invalid", kLower, true, "\x41\xFF", "a\xFF"},
    {"lower dotted capital I shrinks", kLower, false, "\xC4\xB0X", "ix"},
    {"lower ascii", kLower, true, "MiXeD 123", "mixed 123"},
    {"capitalize ascii leaves non-ascii", kCap, true,
     "\xC3\xA9"
     "bc",
     "\xC3\xA9"
     "bc"},
    {"capitalize unicode", kCap, false,
     "\xC3\xA9"
     "bc",
     "\xC3\x89"
     "bc"},
    {"capitalize only the first", kCap, false, "abc", "Abc"},
    {"capitalize replaces later invalid", kCap, false, "a\xFF", "A" + kFFFD},
    {"capitalize empty", kCap, true, "", ""},
    {"uncapitalize ascii", kUncap, true, "ABC", "aBC"},
    {"uncapitalize unicode", kUncap, false,
     "\xC3\x89"
     "BC",
     "\xC3\xA9"
     "BC"},
    {"reverse ascii", kReverse, true, "abc", "cba"},
    {"reverse code points", kReverse, false, "a\xC3\xA9",
     "\xC3\xA9"
     "a"},
    {"reverse bytes", kReverse, true, "a\xC3\xA9",
     "\xA9\xC3"
     "a"},
    {"reverse mixed widths", kReverse, false, "\xF0\x9F\x98\x80x\xE4\xB8\xAD",
     "\xE4\xB8\xADx\xF0\x9F\x98\x80"},
    {"reverse invalid", kReverse, false,
     "a\xFF"
     "b",
     "b" + kFFFD + "a"},
    {"reverse empty", kReverse, false, "", ""},
};

TEST(CaseMapping, Table) {
    for (auto const& row : kCaseRows) {
        SCOPED_TRACE(row.name);
        String const in = bytes(row.in);
        String const out = (in.*row.op)(row.ascii);
        EXPECT_EQ(bytesOf(out), row.out);
        EXPECT_EQ(out.len(), row.out.size());
        EXPECT_EQ(bytesOf(in), row.in); // never changed in place
    }
}

TEST(CaseMapping, LongTextGrowsItsBuffer) {
    std::string in, upper;
    for (int i = 0; i < 5000; ++i) {
        in += "\xC9\x90\xFF"; // 3 bytes in, 6 bytes out
        upper += "\xE2\xB1\xAF" + kFFFD;
    }
    EXPECT_EQ(bytesOf(bytes(in).toUpper(false)), upper);
}

} // namespace

// The case members take a flag; a text pointer must not slip in as one.
template <class A, class = void>
struct UpperAccepts : std::false_type {};
template <class A>
struct UpperAccepts<A, std::void_t<decltype(std::declval<qv::String const&>().toUpper(std::declval<A>()))>>
    : std::true_type {};

// Checked when this file compiles.
static_assert(UpperAccepts<bool>::value);
static_assert(!UpperAccepts<char const*>::value);
static_assert(!UpperAccepts<char*>::value);
