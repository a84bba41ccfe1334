/*
 * Pins how qv::String cuts a trailing decimal number off a text, compares texts by that number,
 * and how StringVector sorts with or without it. Tables fix single results, while seeded random
 * texts are checked against a slower comparison built from whole String calls and against direct
 * comparisons of neighbours or pairs. listOf and itemsOf carry lists between std::string and
 * StringVector, so that results are compared outside the code under test. Log warnings reach the
 * tests through one global list, which has to be cleared between steps.
 */
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qv/log.h"
#include "qv/string.h"
#include "qv/string_vector.h"

namespace {

using qv::String;
using qv::StringVector;

// All bits set is the value a text without trailing digits yields. "x18446744073709551615" parses
// to the same value, so only the returned bool tells the two cases apart.
constexpr std::uint64_t kAll = ~std::uint64_t(0);

// Copies by buf() and len(), so a wrong length shows up as a difference and gtest can print the
// items.
std::vector<std::string> itemsOf(StringVector const& v) {
    std::vector<std::string> out;
    for (std::uint64_t i = 0; i < v.size(); ++i) out.emplace_back(v[i].buf(), v[i].len());
    return out;
}

// Goes through c_str(), so an item must not contain a NUL: the text would end there.
StringVector listOf(std::vector<std::string> const& items) {
    StringVector v;
    for (auto const& s : items) v.push_back(String(s.c_str(), 0));
    return v;
}

// Only digits at the very end count: "take2 " ends in a space and has no number, and "v1.2" keeps
// "v1." as its base. A text of digits alone has an empty base.
TEST(SplitSeq, Table) {
    struct Row {
        char const* text;
        bool ok;
        char const* base;
        std::uint64_t seq;
    };
    // Values past 64 bits wrap: 99999999999999999999 minus five times 2^64 leaves
    // 7766279631452241919.
    Row const rows[] = {
        {"frame12", true, "frame", 12},
        {"frame", false, "frame", kAll},
        {"12", true, "", 12},
        {"", false, "", kAll},
        {"a007", true, "a", 7},
        {"v1.2", true, "v1.", 2},
        {"take2 ", false, "take2 ", kAll},
        {"x18446744073709551615", true, "x", kAll},
        {"x18446744073709551617", true, "x", 1}, // 20 digits wrap modulo 2^64
        {"99999999999999999999", true, "", 7766279631452241919ull},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        String const s(row.text, 0);
        // Base and number start with values that no row expects, so a row passes only if splitSeq
        // writes both, also when it returns false.
        String base("junk", 0);
        unsigned long long seq = 5;
        EXPECT_EQ(s.splitSeq(base, seq), row.ok);
        EXPECT_EQ(base, String(row.base, 0));
        EXPECT_EQ(seq, row.seq);

        std::uint64_t seq64 = 5; // the unsigned long overload
        EXPECT_EQ(s.splitSeq(base, seq64), row.ok);
        EXPECT_EQ(seq64, row.seq);

        // The two single getters have to agree with splitSeq, including the whole text and all
        // bits set when there is no number.
        EXPECT_EQ(s.seqBase(), String(row.base, 0));
        EXPECT_EQ(s.seqValue(), row.seq);
    }
}

// Global because the log callback is a plain function and collects here without using its context
// pointer.
std::vector<std::string> g_warnings;

void collectWarnings(void*, qv::LogType type, char const* text) {
    if (type == qv::LogType::Warning) g_warnings.emplace_back(text);
}

// Captures the warnings logged while it lives. The start-up flush is one-way,
// but this executable holds only these tests.
class WarningCapture {
public:
    // Clears last, so that messages delivered by the steps before it are not counted in the test.
    WarningCapture() {
        qv::flushStartupMessages();
        qv::subscribeLog(this, collectWarnings);
        qv::logNewLine(); // so a repeat of an earlier message is not dropped
        g_warnings.clear();
    }
    // Unsubscribes with the same pointer that was used to subscribe. g_warnings keeps its content
    // after that.
    ~WarningCapture() { qv::unsubscribeLog(this); }
};

// The count of digits decides, not the value: 21 digits warn although they only spell 1, while 20
// digits stay quiet.
TEST(SplitSeq, MoreThanTwentyDigitsWarn) {
    WarningCapture capture;
    String base;
    unsigned long long seq = 0;
    EXPECT_TRUE(String("x000000000000000000001", 0).splitSeq(base, seq));
    EXPECT_EQ(base, String("x", 0));
    EXPECT_EQ(seq, 1u);
    EXPECT_TRUE(String("x00000000000000000002", 0).splitSeq(base, seq)); // 20 digits: quiet
    EXPECT_EQ(seq, 2u);
    // Comparing the whole list also proves that the 20-digit text logged nothing.
    EXPECT_EQ(g_warnings, (std::vector<std::string>{"Narrowed 000000000000000000001 to UInt64 (1)."}));

    qv::logNewLine();
    g_warnings.clear();
    // The comparison uses the wrapped value: 123456789012345678901 minus six times 2^64 is
    // 12776324570088369205, still more than 2.
    EXPECT_EQ(String::compareNatural("y123456789012345678901", "y2"), 1);
    EXPECT_EQ(g_warnings,
              (std::vector<std::string>{"Narrowed 123456789012345678901 to UInt64 (12776324570088369205)."}));

    // The sort is expected to log the very message that compareNatural just logged, so without a
    // new line first it would be dropped as a repeat.
    qv::logNewLine();
    g_warnings.clear();
    StringVector v = listOf({"y123456789012345678901", "y2", "y3"});
    v.sort(false, false);
    EXPECT_EQ(itemsOf(v), (std::vector<std::string>{"y2", "y3", "y123456789012345678901"}));
    // Only the first message is compared, so the test does not fix how often a sort warns. The
    // ASSERT guards the index below it.
    ASSERT_FALSE(g_warnings.empty());
    EXPECT_EQ(g_warnings[0], "Narrowed 123456789012345678901 to UInt64 (12776324570088369205).");
}

// seqBase hands back the bare name itself; splitSeq's base is the trimmed
// text, a copy even when no digit was cut.
TEST(SplitSeq, BodiesOfTheBase) {
    String const s("take", 0);
    // Equal buffer addresses mean a shared body, different ones a copy.
    EXPECT_EQ(s.seqBase().buf(), s.buf());
    String base;
    unsigned long long seq = 0;
    EXPECT_FALSE(s.splitSeq(base, seq));
    EXPECT_EQ(base, s);
    EXPECT_NE(base.buf(), s.buf());
    // The unsigned long overload has to hand out a copy as well.
    std::uint64_t seq64 = 0;
    EXPECT_FALSE(s.splitSeq(base, seq64));
    EXPECT_NE(base.buf(), s.buf());

    String const numbered("take2", 0);
    EXPECT_NE(numbered.seqBase().buf(), numbered.buf());
    EXPECT_EQ(numbered.seqBase(), String("take", 0));
}

// A bare name sorts before its numbered forms. The last three rows form a cycle: a2 < a10 by
// number, but "a1b" has no trailing number, so text decides and gives a10 < a1b and a1b < a2.
TEST(CompareNatural, Table) {
    struct Row {
        char const* a;
        char const* b;
        int expected;
    };
    Row const rows[] = {
        {"frame9", "frame10", -1},
        {"frame10", "frame9", 1},
        {" frame2 ", "FRAME2", 0},
        {"\tframe2\r\n", "frame2", 0},
        {"a007", "a7", 0},
        {"file", "file1", -1},
        {"file1", "file", 1},
        {"FILE", "file1", -1},  // bare name against a numbered one, case folded
        {"File2", "file10", 1}, // bases differ in case: the text decides
        {"b1", "a2", 1},
        {"", "", 0},
        {"abc", "ABC", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"x99999999999999999999", "x1", 1},
        {"x18446744073709551617", "x1", 0}, // the value wraps modulo 2^64
        {"\xC3\xA9", "a", -1},              // bytes compare as signed values
        {"[", "A", -1},
        {"a2", "a10", -1},
        {"a10", "a1b", -1},
        {"a2", "a1b", 1},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
        EXPECT_EQ(String(row.a, 0).compareNatural(String(row.b, 0)), row.expected);
        // Swapping the arguments must negate the result exactly. The values are -1, 0 and 1, not
        // merely a sign.
        EXPECT_EQ(String(row.b, 0).compareNatural(String(row.a, 0)), -row.expected);
        EXPECT_EQ(String::compareNatural(row.a, row.b), row.expected);
    }
}

// The comparison written with whole strings, step by step: trim, equality,
// split (trimCharsEnd and the decimal parse), bases, fallback.
int referenceCompareNatural(String const& a, String const& b) {
    String const ta = a.trim(true, true);
    String const tb = b.trim(true, true);
    // Equality comes before the split, so "File2" and "file2" are equal here although their bases
    // differ in case.
    if (ta == tb || ta.compareNoCase(tb) == 0) return 0;
    // Returns whether a number was found. With no digit cut, base is the whole text and seq has
    // all bits set.
    auto split = [](String const& t, String& base, unsigned long long& seq) {
        base = t.trimCharsEnd("0123456789");
        seq = ~0ull;
        if (base.len() == t.len()) return false;
        return String::parse(t.substring(base.len()), seq, String::Radix::Dec);
    };
    String baseA, baseB;
    unsigned long long na = 0, nb = 0;
    bool const sa = split(ta, baseA, na);
    bool const sb = split(tb, baseB, nb);
    // Numbers decide only when the bases match with case. "File2" against "file10" fails this test
    // and falls through to the text, where '2' > '1' gives 1.
    if (sa && sb && String::compare(baseA.buf(), baseB.buf(), false) == 0)
        return na < nb ? -1 : (na > nb ? 1 : 0);
    // The bare name is matched with case folded, unlike two numbered bases: "file1" comes after
    // "FILE".
    if (sa && !sb && baseA.compareNoCase(tb) == 0) return 1;
    if (!sa && sb && ta.compareNoCase(baseB) == 0) return -1;
    return ta.compareNoCase(tb);
}

TEST(CompareNatural, AgreesWithStepByStepForm) {
    // Few pieces, rich in digits, blanks and case pairs, so that equal bases and trimmed ends come
    // up often.
    std::string const parts[] = {"a", "B",  "b",  "0", "1",        "9", "07",
                                 " ", "\t", "\n", "_", "\xC3\xA9", "x", "X"};
    // The fixed seed makes a failing pair come up again on the next run.
    std::mt19937 rng(5);
    auto randomText = [&] {
        std::string s;
        std::size_t const n = rng() % 9;
        for (std::size_t i = 0; i < n; ++i) s += parts[rng() % (sizeof parts / sizeof parts[0])];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        String const a(randomText().c_str(), 0);
        // About one time in three b is a with 0 to 11 appended, which gives pairs with a shared
        // base that independent texts would rarely hit.
        String const b(rng() % 3 ? randomText().c_str()
                                 : (std::string(a.buf()) + std::to_string(rng() % 12)).c_str(),
                       0);
        ASSERT_EQ(a.compareNatural(b), referenceCompareNatural(a, b))
            << '"' << a.buf() << "\" vs \"" << b.buf() << '"';
    }
}

TEST(CompareNatural, NullCountsAsEmpty) {
    EXPECT_EQ(String::compareNatural(nullptr, ""), 0);
    EXPECT_EQ(String::compareNatural(nullptr, nullptr), 0);
    EXPECT_EQ(String::compareNatural(nullptr, "a"), -1);
    EXPECT_EQ(String::compareNatural("a", nullptr), 1);
}

// With noCase the number has no say and the folded text decides, so img10 comes before img2
// because '1' < '2'. Without it the natural order applies.
TEST(Sort, Table) {
    struct Row {
        std::vector<std::string> in;
        bool noCase;
        std::vector<std::string> out;
    };
    Row const rows[] = {
        {{"img10", "img2", "img1"}, false, {"img1", "img2", "img10"}},
        {{"img10", "img2", "img1"}, true, {"img1", "img10", "img2"}},
        {{"file2", "file", "file10", "File1"}, false, {"file", "File1", "file2", "file10"}},
        {{"b", "B1", "a"}, true, {"a", "b", "B1"}},
        // Numbered bases that differ only in case are different bases: the
        // numbers do not decide, the folded texts do ("a10" < "a7").
        {{"A7", "a10"}, false, {"a10", "A7"}},
        {{"a7", "A10"}, false, {"A10", "a7"}},
        {{"a7", "a10"}, false, {"a7", "a10"}},
        {{"A7", "a10"}, true, {"a10", "A7"}},
        {{}, false, {}},
        {{"only"}, false, {"only"}},
    };
    for (auto const& row : rows) {
        StringVector v = listOf(row.in);
        v.sort(false, row.noCase);
        EXPECT_EQ(itemsOf(v), row.out);
        // Sorting works in place, so the second run needs a fresh, unsorted list.
        StringVector w = listOf(row.in);
        w.sort(true, row.noCase); // the first flag is not read
        EXPECT_EQ(itemsOf(w), row.out);
    }
}

TEST(Sort, SharedBodyAndSorted) {
    StringVector v = listOf({"t3", "t1", "t2"});
    // alias shares its list with v, so the in-place sort of v below shows through it, while
    // sorted() has to leave both as they were.
    StringVector const alias = v;
    StringVector const copy = v.sorted(false, false);
    EXPECT_EQ(itemsOf(v), (std::vector<std::string>{"t3", "t1", "t2"}));
    EXPECT_EQ(itemsOf(copy), (std::vector<std::string>{"t1", "t2", "t3"}));

    // Taken before the sort to remember the body of "t1". After sorting, the same buffer must be
    // found at index 0.
    String const t1 = v[1];
    v.sort(false, false);
    EXPECT_EQ(itemsOf(alias), (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_EQ(alias[0].buf(), t1.buf()); // handles moved, bodies kept
}

// "a2" < "a10" < "a1b" < "a2": no order exists, but sorting must stay in the
// list and keep every element.
TEST(Sort, InconsistentOrderStaysInBounds) {
    std::vector<std::string> items;
    // Makes 12000 items: the three of the cycle again and again, plus a0 to a49 with a "b" added
    // when i is a multiple of 3.
    for (int i = 0; i < 3000; ++i) {
        items.push_back("a2");
        items.push_back("a10");
        items.push_back("a1b");
        items.push_back("a" + std::to_string(i % 50) + (i % 3 ? "" : "b"));
    }
    std::mt19937 rng(7);
    std::shuffle(items.begin(), items.end(), rng);
    StringVector v = listOf(items);
    v.sort(false, false);
    std::vector<std::string> got = itemsOf(v);
    ASSERT_EQ(got.size(), items.size());
    // Since no order can be expected, both lists are put in plain std::string order and compared,
    // which finds lost, doubled or damaged items.
    std::sort(got.begin(), got.end());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(got, items);
}

TEST(Sort, ConsistentListsAreOrdered) {
    std::vector<std::string> items;
    std::mt19937 rng(11);
    // These names end in ".exr", so they have no trailing number and compare as text. The "shot"
    // names below share one base and compare by number, so no cycle can arise.
    for (int i = 0; i < 5000; ++i)
        items.push_back("frame" + std::to_string(rng() % 100000) + "_" + std::to_string(rng() % 100) +
                        ".exr");
    for (int i = 0; i < 500; ++i) items.push_back("shot" + std::to_string(rng() % 1000));
    for (bool noCase : {false, true}) {
        StringVector v = listOf(items).sorted(false, noCase);
        ASSERT_EQ(v.size(), items.size());
        // Checking neighbours is enough because the order of this list is consistent.
        for (std::uint64_t i = 1; i < v.size(); ++i) {
            int const c = noCase ? v[i - 1].compareNoCase(v[i]) : v[i - 1].compareNatural(v[i]);
            EXPECT_LE(c, 0) << v[i - 1].buf() << " then " << v[i].buf();
        }
    }
}

// Sorting compares packed prefixes of each text; on two-element lists its
// order must be exactly what the direct comparisons say.
TEST(Sort, PairsAgreeWithDirectComparison) {
    // Covers bytes from 0x80 up, which compare as negative values, blanks that only the natural
    // order trims, and '[' and '_', which lie between 'Z' and 'a' where the direction of case
    // folding matters.
    std::string const alphabet[] = {"a", "A",  "b", "Z", "z",    "0",    "1",    "7",  "9",
                                    " ", "\t", "_", "[", "\x80", "\xC3", "\xA9", "x1", "X10"};
    std::mt19937 rng(3);
    auto randomText = [&] {
        std::string s;
        std::size_t const parts = rng() % 14;
        for (std::size_t i = 0; i < parts; ++i) s += alphabet[rng() % (sizeof alphabet / sizeof alphabet[0])];
        return s;
    };
    // Fixed texts make sure that the empty text, case pairs, equal numbers such as a1 and a01, and
    // high bytes after a common start are in the pool.
    std::vector<std::string> texts = {"", "a", "A", "a1", "A1", "a01", "\x80", "a\x80", "a\x80\x80"};
    for (int i = 0; i < 400; ++i) texts.push_back(randomText());
    for (int i = 0; i < 4000; ++i) {
        std::string x = texts[rng() % texts.size()];
        std::string y = texts[rng() % texts.size()];
        if (rng() % 4 == 0) y = x.substr(0, x.size() / 2) + std::to_string(rng() % 30); // shared bases
        for (bool noCase : {false, true}) {
            String const sx(x.c_str(), 0), sy(y.c_str(), 0);
            // Asks whether y comes strictly before x. On a tie, such as a1 and a01, the expected
            // list keeps x first, so equal items must stay in input order.
            int const c = noCase ? sy.compareNoCase(sx) : sy.compareNatural(sx);
            std::vector<std::string> const expected =
                c < 0 ? std::vector<std::string>{y, x} : std::vector<std::string>{x, y};
            StringVector v = listOf({x, y});
            v.sort(false, noCase);
            ASSERT_EQ(itemsOf(v), expected) << "noCase " << noCase;
        }
    }
}

} // namespace
