/*
 * Runs String's searching, slicing, trimming, replacing, removing and splitting over tables of
 * small texts, where a row holds the input, the flags and the expected result. Text results pass
 * through bytes() or items() into standard types, so that length and content are compared
 * together. sameBody() answers a separate question: whether a call handed back its operand's body
 * or made a new one. The tests share no state and can run in any order. The last one needs
 * gigabytes and skips itself unless an environment variable is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "qv/string.h"
#include "qv/string_vector.h"
#include "text/string_body.h"

using qv::String;

namespace {

// Built from len(), not from the terminator, so a zero byte inside the text or a wrong length
// shows up as a difference.
std::string bytes(String const& s) { return std::string(s.buf(), s.len()); }
// Compares identity, not content: two Strings that hold equal text in separate bodies give false.
bool sameBody(String const& a, String const& b) { return qv::impl::sameBody(a, b); }

std::vector<std::string> items(qv::StringVector const& v) {
    std::vector<std::string> out;
    for (String const& s : v) out.push_back(bytes(s));
    return out;
}

} // namespace

TEST(StringFind, Bytes) {
    struct Row {
        char const* text;
        char c;
        bool ignoreCase;
        // First index examined. The result still counts from the front of the text: "abcb"
        // searched from 2 gives 3, not 1.
        std::size_t start;
        int expected;
    };
    // A start equal to the length finds nothing, and '\0' does not match the terminator. Positions
    // are bytes, so the second byte of the two-byte character after "a" is at 2.
    Row const rows[] = {
        {"abcb", 'b', false, 0, 1}, {"abcb", 'b', false, 2, 3},        {"abcb", 'b', false, 4, -1},
        {"abcb", 'B', true, 0, 1},  {"abcb", 'B', false, 0, -1},       {"abcb", '\0', false, 0, -1},
        {"", 'a', false, 0, -1},    {"a\xC3\xA9", '\xA9', true, 0, 2},
    };
    for (Row const& r : rows)
        EXPECT_EQ(String(r.text).find(r.c, r.ignoreCase, r.start), r.expected) << r.text << " " << r.c;
}

TEST(StringFind, Substrings) {
    struct Row {
        char const* text;
        char const* needle;
        bool ignoreCase;
        std::size_t start;
        int expected;
    };
    // An empty needle gives -1, unlike std::string::find, which would give 0. In "aaab" the needle
    // "aab" fails at 0 on its third byte, and the search must resume at 1, not after the bytes
    // already compared.
    Row const rows[] = {
        {"abc", "", false, 0, -1},     {"", "", false, 0, -1},       {"abc", "abc", false, 0, 0},
        {"ab", "bc", false, 0, -1},    {"xabab", "ab", false, 2, 3}, {"xabab", "AB", true, 0, 1},
        {"xabab", "AB", false, 0, -1}, {"abc", "c", false, 3, -1},   {"aaab", "aab", false, 0, 1},
        {"abc", "abcd", false, 0, -1},
    };
    for (Row const& r : rows)
        EXPECT_EQ(String(r.text).find(String(r.needle), r.ignoreCase, r.start), r.expected)
            << r.text << " / " << r.needle;
}

TEST(StringRfind, Bytes) {
    struct Row {
        char const* text;
        char c;
        bool ignoreCase;
        // Counted back from the end: offset 1 on "abcb" skips the last 'b' and gives 1. An offset
        // equal to the length leaves nothing to search.
        std::size_t offset;
        int expected;
    };
    Row const rows[] = {
        {"abcb", 'b', false, 0, 3}, {"abcb", 'b', false, 1, 1}, {"abcb", 'b', false, 4, -1},
        {"abcB", 'b', true, 0, 3},  {"abcB", 'b', false, 0, 1}, {"abc", '\0', false, 0, -1},
        {"", 'a', false, 0, -1},
    };
    for (Row const& r : rows)
        EXPECT_EQ(String(r.text).rfind(r.c, r.ignoreCase, r.offset), r.expected) << r.text << " " << r.c;
}

TEST(StringRfind, Substrings) {
    struct Row {
        char const* text;
        char const* needle;
        bool ignoreCase;
        // Limits where a match may begin, not where it ends. In "abab" offset 1 allows starts up
        // to 2, so the match at 2 still counts although it covers the last byte; offset 2 allows
        // starts up to 1 and gives 0.
        std::size_t offset;
        int expected;
    };
    Row const rows[] = {
        {"abab", "ab", false, 0, 2},
        {"abab", "ab", false, 1, 2},
        {"abab", "ab", false, 2, 0},
        {"abab", "AB", true, 0, 2},
        {"abab", "", false, 0, -1},
        {"", "a", false, 0, -1},
        {"abab", "ab", false, 4, -1},
        // A needle longer than the text: no candidate, nothing read past the end.
        {"ab", "abc", false, 0, -1},
        {"a", "abcdefgh", true, 0, -1},
    };
    for (Row const& r : rows)
        EXPECT_EQ(String(r.text).rfind(String(r.needle), r.ignoreCase, r.offset), r.expected)
            << r.text << " / " << r.needle << " " << r.offset;
}

TEST(StringContains, EdgesAndEnds) {
    enum Op { Starts, Ends, Contains };
    struct Row {
        char const* text;
        Op op;
        char const* s;
        bool ignoreCase;
        bool expected;
    };
    // "abab" ends with "ab" although its first occurrence is at 0, so an end test cannot rely on
    // the first match found.
    Row const rows[] = {
        // An empty text is never found, not even in an empty String.
        {"abc", Starts, "", false, false},     {"abc", Ends, "", false, false},
        {"abc", Contains, "", false, false},   {"", Starts, "", false, false},
        {"", Ends, "", false, false},          {"", Contains, "", false, false},
        {"abc", Starts, "AB", true, true},     {"abc", Starts, "AB", false, false},
        {"abc", Ends, "bc", false, true},      {"abc", Ends, "BC", true, true},
        {"abc", Ends, "BC", false, false},     {"abc", Ends, "abcd", false, false},
        {"abc", Starts, "abcd", false, false}, {"abc", Starts, "abc", false, true},
        {"abc", Ends, "abc", true, true},      {"abc", Contains, "bc", false, true},
        {"abab", Ends, "ab", false, true},
    };
    for (Row const& r : rows) {
        String const t(r.text), s(r.s);
        bool const got = r.op == Starts ? t.startsWith(s, r.ignoreCase)
                         : r.op == Ends ? t.endsWith(s, r.ignoreCase)
                                        : t.contains(s, r.ignoreCase);
        EXPECT_EQ(got, r.expected) << r.text << " " << r.op << " " << r.s << " " << r.ignoreCase;
    }
    String const abc("abc");
    EXPECT_TRUE(abc.contains('c'));
    EXPECT_TRUE(abc.contains('C', true));
    EXPECT_FALSE(abc.contains('C', false));
    // The terminator is not part of the text.
    EXPECT_FALSE(abc.contains('\0'));
}

TEST(StringSlice, SubstringsAndCuts) {
    String abc("abc");
    EXPECT_EQ(bytes(abc.substring(1, 100)), "bc");
    // 1 + SIZE_MAX wraps to 0, so a bound computed by adding the two arguments would cut
    // everything off.
    EXPECT_EQ(bytes(abc.substring(1, SIZE_MAX)), "bc");
    EXPECT_EQ(bytes(abc.substring(1)), "bc");
    // A start past the end gives an empty String, not an error.
    EXPECT_EQ(bytes(abc.substring(5, 1)), "");
    EXPECT_EQ(bytes(abc.substring(0, 2)), "ab");
    EXPECT_EQ(bytes(abc.left(10)), "abc");
    EXPECT_EQ(bytes(abc.left(1)), "a");
    EXPECT_EQ(bytes(abc.right(2)), "bc");
    EXPECT_EQ(bytes(abc.right(0)), "");
    EXPECT_EQ(bytes(abc.right(9)), "abc");
    // A cut that keeps the whole text still makes a new body, unlike a replace that finds nothing.
    EXPECT_FALSE(sameBody(abc.left(10), abc));
}

TEST(StringSlice, ToAndFrom) {
    struct Row {
        char c;
        bool inclusive;
        char const* toFirst;
        char const* toLast;
        char const* fromFirst;
        char const* fromLast;
    };
    // The separators of "a/b/c" are at 1 and 3; inclusive keeps the one cut at, on whichever side
    // is returned. A separator that is absent gives an empty result from all four methods, not the
    // whole text.
    Row const rows[] = {
        {'/', false, "a", "a/b", "b/c", "c"},
        {'/', true, "a/", "a/b/", "/b/c", "/c"},
        {'|', false, "", "", "", ""},
        {'|', true, "", "", "", ""},
    };
    String s("a/b/c");
    for (Row const& r : rows) {
        EXPECT_EQ(bytes(s.toFirst(r.c, r.inclusive)), r.toFirst);
        EXPECT_EQ(bytes(s.toLast(r.c, r.inclusive)), r.toLast);
        EXPECT_EQ(bytes(s.fromFirst(r.c, r.inclusive)), r.fromFirst);
        EXPECT_EQ(bytes(s.fromLast(r.c, r.inclusive)), r.fromLast);
    }
    EXPECT_EQ(bytes(String("abc").toFirst('a', false)), "");
    EXPECT_EQ(bytes(String("abc").fromLast('c', false)), "");
    // These cuts respect case, so 'A' is absent here.
    EXPECT_EQ(bytes(String("abc").toFirst('A', false)), "");
}

TEST(StringTrim, Whitespace) {
    EXPECT_EQ(bytes(String(" \t x \r\n").trim(true, true)), "x");
    EXPECT_EQ(bytes(String("   ").trim(true, true)), "");
    EXPECT_EQ(bytes(String(" x ").trimStart()), "x ");
    EXPECT_EQ(bytes(String(" x ").trimEnd()), " x");
    // The vertical tab is not trimmed, although isspace counts it as white space.
    EXPECT_EQ(bytes(String("\vx\v").trim()), "\vx\v");
    String s(" x ");
    String same = s.trim(false, false);
    EXPECT_EQ(bytes(same), " x ");
    // With both flags off the text is unchanged, yet the result has its own body.
    EXPECT_FALSE(sameBody(same, s));
}

// Fallback, used when trim cannot be called with an A.
template <class A, class = void>
struct TrimAccepts : std::false_type {};
// Chosen only if calling trim with an A is well formed; otherwise substitution fails quietly and
// the fallback above answers false.
template <class A>
struct TrimAccepts<A, std::void_t<decltype(std::declval<String const&>().trim(std::declval<A>()))>>
    : std::true_type {};

// trim takes flags; a set of bytes belongs to trimChars and must not pass as
// one. Checked when this file compiles.
static_assert(TrimAccepts<bool>::value);
// A pointer converts to bool implicitly, so with a plain bool parameter trim("/") would compile
// and mean trim(true).
static_assert(!TrimAccepts<char const*>::value);
static_assert(!TrimAccepts<char*>::value);

TEST(StringTrim, Sets) {
    String s("//a//");
    EXPECT_EQ(bytes(s.trimCharsStart("/")), "a");
    EXPECT_EQ(bytes(s.trimCharsEnd("/")), "//a");
    // The first set applies to the start and the second to the end. The order of bytes within a
    // set does not matter, and an empty set trims nothing.
    EXPECT_EQ(bytes(String("//a..").trimChars("/", ".")), "a");
    EXPECT_EQ(bytes(String("xyx").trimChars("xy", "")), "");
    EXPECT_EQ(bytes(String("ab12").trimCharsEnd("0123456789")), "ab");
    EXPECT_EQ(bytes(String("ab").trimChars("", "")), "ab");
}

TEST(StringReplace, Substrings) {
    struct Row {
        char const* text;
        char const* from;
        char const* to;
        // Runs further passes over the result: "aaaa" with "aa" -> "a" becomes "aa", then "a". A
        // single pass goes left to right without overlap, so "aaa" with "aa" -> "b" gives "ba".
        bool repeat;
        bool ignoreCase;
        char const* expected;
    };
    // The last row needs three passes of equal length: "aaab", "aabb", "abbb", "bbbb". With "a" ->
    // "aa" the replacement holds the pattern, so one pass is made.
    Row const rows[] = {
        {"aaa", "a", "b", false, false, "bbb"},    {"aaa", "aa", "b", false, false, "ba"},
        {"aaaa", "aa", "a", true, false, "a"},     {"a", "a", "aa", true, false, "aa"},
        {"aAb", "A", "x", false, true, "xxb"},     {"a;b;c", ";", ", ", true, false, "a, b, c"},
        {"abc", "x", "y", true, false, "abc"},     {"abab", "ab", "", true, false, ""},
        {"aaab", "ab", "bb", true, false, "bbbb"},
    };
    for (Row const& r : rows)
        EXPECT_EQ(bytes(String(r.text).replace(r.from, r.to, r.repeat, r.ignoreCase)), r.expected)
            << r.text << " " << r.from << "->" << r.to;
}

TEST(StringReplace, SharesOrRenews) {
    String s("abc");
    EXPECT_TRUE(sameBody(s.replace("a", "a", true, false), s));
    // Identical from and to return the operand even when case is ignored, so the 'a' in "abc" does
    // not become 'A'. The byte overload differs: 'a' -> 'a' turns "aA" into "aa".
    EXPECT_TRUE(sameBody(s.replace("A", "A", true, true), s));
    EXPECT_TRUE(sameBody(s.replace("", "x"), s));
    EXPECT_TRUE(sameBody(s.replace("abcd", "x"), s));
    String e;
    // An empty String is the exception: it comes back in a new body.
    EXPECT_FALSE(sameBody(e.replace("a", "b"), e));
}

// A longer `to` can rebuild the pattern at its edges ("aab" -> "abbaa" ->
// "bbaabaa" ...), so every further pass would multiply the text: a pass that
// lengthens the text is the last one.
TEST(StringReplace, LengtheningRepeatMakesOnePass) {
    struct Row {
        std::string text;
        char const* from;
        char const* to;
        bool ignoreCase;
        std::string expected;
    };
    // "bbaa" does not hold "ab", so checking the replacement for the pattern would not stop these
    // repeats; the new match spans the edge between kept and inserted bytes. Bytes outside a match
    // keep their case, as the leading "AA" shows.
    Row const rows[] = {
        {"aab", "ab", "bbaa", false, "abbaa"},
        {std::string(20, 'x') + "aaab", "ab", "bbaa", false, std::string(20, 'x') + "aabbaa"},
        {std::string(20, 'x') + "AAaB", "ab", "bbaa", true, std::string(20, 'x') + "AAbbaa"},
        {"abbb", "ab", "baa", false, "baabb"},
    };
    for (Row const& r : rows)
        EXPECT_EQ(bytes(String(r.text.c_str()).replace(r.from, r.to, true, r.ignoreCase)), r.expected)
            << r.text;
}

TEST(StringReplace, Bytes) {
    struct Row {
        char const* text;
        char from;
        char to;
        bool repeat;
        bool ignoreCase;
        char const* expected;
    };
    // A '\0' as the replacement deletes the matches, while a '\0' to search for matches nothing.
    Row const rows[] = {
        {"banana", 'a', 'b', false, false, "bbnbnb"},
        {"banana", 'a', '\0', false, false, "bnn"},
        {"aA", 'A', 'x', false, true, "xx"},
        {"aA", 'a', 'a', true, true, "aa"},
        {"aA", 'a', 'A', true, true, "AA"},
        {"abc", '\0', 'x', true, false, "abc"},
        {"", 'a', 'b', true, false, ""},
    };
    for (Row const& r : rows)
        EXPECT_EQ(bytes(String(r.text).replace(r.from, r.to, r.repeat, r.ignoreCase)), r.expected) << r.text;
    EXPECT_EQ(bytes(String("bAnana").remove('a', true)), "bnn");
}

TEST(StringRemove, FirstLastAll) {
    String s("xabyab");
    EXPECT_EQ(bytes(s.removeFirst("ab", false)), "xyab");
    EXPECT_EQ(bytes(s.removeLast("ab", false)), "xaby");
    EXPECT_EQ(bytes(s.remove("ab", false, false)), "xy");
    EXPECT_EQ(bytes(s.removeFirst("AB", true)), "xyab");
    // With nothing to remove, whether the needle is absent or empty, the operand's body is shared.
    EXPECT_TRUE(sameBody(s.removeFirst("zz"), s));
    EXPECT_TRUE(sameBody(s.removeLast(""), s));
    EXPECT_EQ(bytes(String("ab").removeFirst("ab")), "");
}

TEST(StringSplit, Table) {
    struct Row {
        char const* text;
        char sep;
        bool ignoreCase;
        std::vector<std::string> expected;
    };
    // Empty pieces are dropped, so "," gives no items, yet an empty text gives one empty item. A
    // '\0' separator cuts between bytes.
    Row const rows[] = {
        {"a,b", ',', false, {"a", "b"}},
        {",a,,b,", ',', false, {"a", "b"}},
        {",", ',', false, {}},
        {",,,", ',', false, {}},
        {"", ',', false, {""}},
        {"abc", ',', false, {"abc"}},
        {"aXbxc", 'x', true, {"a", "b", "c"}},
        {"aXbxc", 'x', false, {"aXb", "c"}},
        {"ab", '\0', false, {"a", "b"}},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(items(String(r.text).split(r.sep, true, r.ignoreCase)), r.expected) << r.text;
        // The second argument must not change the items, so both settings are held to the same
        // list.
        EXPECT_EQ(items(String(r.text).split(r.sep, false, r.ignoreCase)), r.expected) << r.text;
    }
    String e;
    EXPECT_TRUE(sameBody(e.split(',')[0], e));
}

// Positions past 2^31 stay exact inside: contains, split and replace work on
// such a text, and the 32-bit find reports what it cannot express as -1.
// Needs about 5 GiB, so it runs only when QV_LARGE_TESTS is set.
TEST(StringLarge, TextsBeyond2GiB) {
    if (!std::getenv("QV_LARGE_TESTS")) GTEST_SKIP() << "set QV_LARGE_TESTS=1 to run";
    // Places the tail beyond INT_MAX, 2147483647: n is 2147483664.
    std::uint64_t const n = (1ull << 31) + 16;
    char* block = qv::impl::allocBytes(n);
    std::memset(block, 'a', n);
    std::memcpy(block + n - 3, ";z!", 3);
    // Index n lies just past the text, so this relies on allocBytes leaving room for a terminator
    // beyond the n bytes asked for.
    block[n] = 0;
    String big = qv::impl::adoptString(block, n);
    EXPECT_TRUE(big.contains("z!"));
    EXPECT_TRUE(big.endsWith(";z!"));
    // The match is at n - 2 = 2147483662, too large for an int. The 'a' at 0 is still reported
    // from the same text.
    EXPECT_EQ(big.find("z!"), -1);
    EXPECT_EQ(big.find('a'), 0);
    qv::StringVector parts = big.split(';');
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(bytes(parts[1]), "z!");
    // Lets go of the pieces, the first of them n - 3 bytes long, before replace builds another
    // text of n - 1 bytes.
    parts.clear();
    String r = big.replace("z!", "y", false, false);
    EXPECT_EQ(r.len(), n - 1);
    EXPECT_EQ(r[n - 2], 'y');
}
