#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "qv/string.h"

namespace {

using qv::String;

std::string s(String const& v) { return std::string(v.buf(), v.len()); }

struct Pair {
    char const* in;
    char const* out;
};

TEST(TextTransform, TitleCased) {
    Pair const rows[] = {
        {"hello  world", "Hello World"},
        {"myName", "My Name"},
        {"a", "a"},
        {"iPhone", "i Phone"},
        {"ABC", "ABC"},
        {" x", " X"},
        {"", ""},
        {"ab  ", "Ab "},
        {"  lead", " Lead"},
        {"x1 y2", "x1 Y2"},
        {"aBc", "a Bc"},
    };
    for (Pair const& r : rows) EXPECT_EQ(s(String(r.in).titleCased(false)), r.out) << r.in;
    EXPECT_EQ(s(String("myName").titleCased(true)), "My Name"); // the flag is not read
}

TEST(TextTransform, SentenceCased) {
    // Words are split as in titleCased(), but later words keep their case: "isHere" gives "is
    // Here". A leading space also leaves the x in " x" small.
    Pair const rows[] = {
        {"hello  world", "Hello world"},
        {"myName isHere", "My Name is Here"},
        {"a", "a"},
        {"", ""},
        {" x", " x"},
    };
    for (Pair const& r : rows) EXPECT_EQ(s(String(r.in).sentenceCased(false)), r.out) << r.in;
}

TEST(TextTransform, Pluralize) {
    String const word("item");
    struct Row {
        char const* what;
        String got;
        char const* expected;
    };
    Row const rows[] = {
        {"int 1", String::pluralize("file", 1), "file"},
        {"int 0", String::pluralize("file", 0), "files"},
        {"int -1", String::pluralize("file", -1), "files"},
        {"empty word", String::pluralize("", 2), ""},
        {"null word", String::pluralize(nullptr, 2), ""},
        {"double 1.4", String::pluralize("file", 1.4), "file"},
        {"double 0.5", String::pluralize("file", 0.5), "file"},
        {"double 1.5", String::pluralize("file", 1.5), "files"},
        {"double -0.4", String::pluralize("file", -0.4), "files"},
        {"float 1.4", String::pluralize("file", 1.4f), "file"},
        {"signed char 1", String::pluralize("file", static_cast<signed char>(1)), "file"},
        {"unsigned char 2", String::pluralize("file", static_cast<unsigned char>(2)), "files"},
        {"unsigned 1", String::pluralize("file", 1u), "file"},
        {"long long 1", String::pluralize("file", 1LL), "file"},
        {"unsigned long long 1", String::pluralize("file", 1ULL), "file"},
        {"int64_t 1", String::pluralize("file", std::int64_t(1)), "file"},
        {"uint64_t 3", String::pluralize("file", std::uint64_t(3)), "files"},
        {"size_t 1", String::pluralize("file", std::size_t(1)), "file"},
        // Values without a long long form are decided in floating point.
        {"nan", String::pluralize("file", std::nan("")), "files"},
        {"inf", String::pluralize("file", std::numeric_limits<double>::infinity()), "files"},
        {"-inf float", String::pluralize("file", -std::numeric_limits<float>::infinity()), "files"},
        {"1e300", String::pluralize("file", 1e300), "files"},
        {"2^64 + 1", String::pluralize("file", 18446744073709551617.0), "files"},
        {"member 1", word.pluralize(1), "item"},
        {"member 2", word.pluralize(2), "items"},
        {"member 0.9", word.pluralize(0.9), "item"},
        {"member size_t 5", word.pluralize(std::size_t(5)), "items"},
        {"member of empty", String().pluralize(5), ""},
    };
    for (Row const& r : rows) EXPECT_EQ(s(r.got), r.expected) << r.what;
}

TEST(TextTransform, EscapeAndUnescape) {
    // Rows run both ways, so the output must unescape to exactly the input. Only quotes and
    // backslashes gain a backslash here.
    Pair const rows[] = {
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"plain", "plain"},
        {"", ""},
        {"\\\\", "\\\\\\\\"},
    };
    for (Pair const& r : rows) {
        EXPECT_EQ(s(String(r.in).escape()), r.out) << r.in;
        EXPECT_EQ(s(String(r.out).unescape()), r.in) << r.out;
    }
    // A backslash is dropped only before a quote or another backslash, so the two characters \n
    // stay as they are, and so does a backslash that ends the text.
    EXPECT_EQ(s(String("\\n").unescape()), "\\n");
    EXPECT_EQ(s(String("a\\").unescape()), "a\\");
}

TEST(TextTransform, EscapeHex) {
    struct Row {
        char const* in;
        bool all;
        char const* out;
    };
    // Without the all flag, the tab passes through while line breaks, quotes and backslashes are
    // encoded. With it, the tab, 0x7F and bytes from 0x80 up are encoded too. The backslash has to
    // be encoded, or input that already looks like \x41 would decode to A.
    Row const rows[] = {
        {"\n", false, "\\x0A"},
        {"abc", false, "abc"},
        {"\xFF", true, "\\xFF"},
        {"\t", true, "\\x09"},
        {"\t", false, "\t"},
        {"\r\"\\", false, "\\x0D\\x22\\x5C"},
        {"caf\xC3\xA9", true, "caf\\xC3\\xA9"},
        {"\x7F~ ", true, "\\x7F~ "},
        {"", true, ""},
    };
    for (Row const& r : rows) {
        String const escaped = String(r.in).escapeHex(r.all, false);
        EXPECT_EQ(s(escaped), r.out) << r.in;
        EXPECT_EQ(s(escaped.unescapeHex()), r.in) << r.out;
        EXPECT_EQ(s(String(r.in).escapeHex(r.all, true)), r.out) << r.in; // second flag not read
    }
}

TEST(TextTransform, UnescapeHex) {
    Pair const rows[] = {
        {"\\x41", "A"},
        {"\\x4", "Xx4"},
        {"\\xg1", "Xxg1"},
        {"\\", "\\"},
        {"\\xZZ", "XxZZ"},
        {"a\\x6a\\x6B", "ajk"},
        {"\\y41", "\\y41"},
        {"\\x", "Xx"},
        // A decoded NUL ends the string, as every String does.
        {"ab\\x00cd", "ab"},
    };
    for (Pair const& r : rows) EXPECT_EQ(s(String(r.in).unescapeHex()), r.out) << r.in;
}

TEST(TextTransform, StripComments) {
    Pair const rows[] = {
        {"a // b\nc", "a \nc"},
        {"a /* b */ c", "a  c"},
        {"x /* y", "x "},
        {"\"//\"", "\"//\""},
        {"/*/x", "x"},
        {"a // b\r\nc", "a \r\nc"},
        {"a / b", "a / b"},
        {"\"open // string", "\"open // string"},
        {"x // end", "x "},
        {"a /**/ b", "a  b"},
        {"", ""},
    };
    for (Pair const& r : rows) EXPECT_EQ(s(String(r.in).stripComments()), r.out) << r.in;
}

TEST(TextTransform, SimpleCIDs) {
    EXPECT_TRUE(String::isSimpleCID("_a1"));
    EXPECT_TRUE(String::isSimpleCID("Z"));
    EXPECT_FALSE(String::isSimpleCID("1a"));
    EXPECT_FALSE(String::isSimpleCID(""));
    EXPECT_FALSE(String::isSimpleCID(nullptr));
    EXPECT_FALSE(String::isSimpleCID("a-b"));
    EXPECT_TRUE(String("ok_1").isSimpleCID());

    Pair const rows[] = {
        {"my var", "my_var"}, {"9lives", "_9lives"},    {"a-b", "a_b"},
        {"", "unnamed"},      {"caf\xC3\xA9", "caf__"}, {"-x", "__x"},
    };
    for (Pair const& r : rows) EXPECT_EQ(s(String(r.in).toSimpleCID(String())), r.out) << r.in;
    String const ok("ok_1");
    String const same = ok.toSimpleCID(String());
    EXPECT_EQ(same.buf(), ok.buf()); // the same body
    EXPECT_EQ(s(String().toSimpleCID("x y")), "x_y");
    EXPECT_EQ(s(String().toSimpleCID("fine")), "fine");
}

// Whether a flag argument of type A compiles, for the guards below.
template <class A, class = void>
struct FlagsTake : std::false_type {};
template <class A>
struct FlagsTake<A, std::void_t<decltype(std::declval<String const&>().titleCased(std::declval<A>())),
                                decltype(std::declval<String const&>().sentenceCased(std::declval<A>())),
                                decltype(std::declval<String const&>().escapeHex(std::declval<A>())),
                                decltype(std::declval<String const&>().escapeHex(true, std::declval<A>())),
                                decltype(std::declval<String const&>().removeAny("a", std::declval<A>()))>>
    : std::true_type {};

// A text never stands in for a flag: s.removeAny("ab", "c") does not compile.
static_assert(FlagsTake<bool>::value);
static_assert(!FlagsTake<char const*>::value && !FlagsTake<void*>::value);

TEST(TextTransform, RemoveAny) {
    String const t("aAbBc");
    EXPECT_EQ(s(t.removeAny("ab", false)), "ABc");
    EXPECT_EQ(s(t.removeAny("ab", true)), "c");
    EXPECT_EQ(s(t.removeAny("AB", true)), "c");
    EXPECT_EQ(s(t.removeAny("", true)), "aAbBc");
    EXPECT_EQ(s(String().removeAny("a", false)), "");
    // The argument is a plain set of characters, so brackets have no special meaning.
    EXPECT_EQ(s(String("[x]").removeAny("[]", true)), "x");
}

} // namespace
