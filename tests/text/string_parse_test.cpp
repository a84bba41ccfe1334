#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "qv/log.h"
#include "qv/math.h"
#include "qv/string.h"
#include "text/dtoa.h"

using qv::String;
using R = String::Radix;

namespace {

TEST(StringParse, Bool) {
    struct {
        char const* text;
        bool ok;
        bool value;
    } const rows[] = {
        {"TRUE", true, true},       {" Yes ", true, true}, {"On\n", true, true}, {"1", true, true},
        {"\tfalse\r", true, false}, {"NO", true, false},   {"off", true, false}, {"0", true, false},
        {"2", false, false},        {"", false, false},    {"y", false, false},  {"true1", false, false},
        {"   ", false, false},      {"o n", false, false},
    };
    for (auto const& r : rows) {
        for (bool start : {false, true}) {
            bool out = start;
            EXPECT_EQ(String::parse(String(r.text), out), r.ok) << r.text;
            EXPECT_EQ(out, r.ok ? r.value : start) << r.text; // unchanged on failure
        }
    }
}

// Exactly one byte is accepted; the two failures must leave the 'a' read before them.
TEST(StringParse, Char) {
    char out = '?';
    EXPECT_TRUE(String::parse(String("a"), out));
    EXPECT_EQ(out, 'a');
    EXPECT_FALSE(String::parse(String(""), out));
    EXPECT_FALSE(String::parse(String("ab"), out));
    EXPECT_EQ(out, 'a');
}

TEST(StringParse, Double) {
    double const untouched = -777.0;
    struct {
        char const* text;
        bool ok;
        double value;
    } const rows[] = {
        {"1.5", true, 1.5},
        {"-2e3", true, -2000.0},
        {"+.5", true, 0.5},
        {"1.5e", true, 1.5},
        {"1-2", true, 1.0},
        {"-", true, 0.0},
        {"e", true, 0.0},
        {"5.", true, 5.0},
        {"0.1", true, 0.1},
        {"1e-400", true, 0.0},
        {"2.2250738585072011e-308", true, 2.2250738585072011e-308},
        {"9007199254740993", true, 9007199254740992.0}, // a tie rounds to even
        {"1,5", false, 0},
        {" 1.5", false, 0},
        {"1.5 ", false, 0},
        {"0x10", false, 0},
        {"", false, 0},
        {"1.5abc", false, 0},
    };
    for (auto const& r : rows) {
        double out = untouched;
        EXPECT_EQ(String::parse(String(r.text), out), r.ok) << r.text;
        EXPECT_EQ(out, r.ok ? r.value : untouched) << r.text;
    }
    double out = 0;
    EXPECT_TRUE(String::parse(String("1e999"), out));
    EXPECT_EQ(out, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(String::parse(String("-1e999"), out));
    EXPECT_EQ(out, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(String::parse(String("inf"), out));
    EXPECT_TRUE(std::isinf(out));
    EXPECT_TRUE(String::parse(String("NaN"), out));
    EXPECT_TRUE(std::isnan(out));
}

TEST(StringParse, Float) {
    float out = 0;
    EXPECT_TRUE(String::parse(String("0.1"), out));
    EXPECT_EQ(out, 0.1f);
    EXPECT_TRUE(String::parse(String("1e60"), out));
    EXPECT_EQ(out, std::numeric_limits<float>::infinity());
    out = 3.0f;
    EXPECT_FALSE(String::parse(String("x"), out));
    EXPECT_EQ(out, 3.0f);
}

std::uint32_t bitsOf(float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float floatOf(std::uint32_t b) {
    float f = 0;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// A float is the text rounded once: a double rounded again to float lands on
// the wrong neighbour near the halfway points.
TEST(StringParse, FloatRoundsOnce) {
    struct {
        char const* text;
        std::uint32_t bits;
    } const rows[] = {
        // The smallest subnormal, not 0; then one unit above 0x00800002.
        {"7.0064923216240854e-46", 0x00000001u},
        {"1.1754947011469036e-38", 0x00800003u},
        // The largest float, not inf.
        {"3.4028235677973366e38", 0x7F7FFFFFu},
        {"-3.4028235677973366e38", 0xFF7FFFFFu},
        {"3.4028236e38", 0x7F800000u},
        {"0.1", 0x3DCCCCCDu},
    };
    for (auto const& r : rows) {
        float out = 0;
        ASSERT_TRUE(String::parse(String(r.text), out)) << r.text;
        EXPECT_EQ(bitsOf(out), r.bits) << r.text;
    }
    float out = 5.0f;
    EXPECT_FALSE(String::parse(String(" 1.5"), out)); // no trimming
    EXPECT_FALSE(String::parse(String("0x1p3"), out));
    EXPECT_EQ(out, 5.0f);
}

// Texts just beside the exact midpoint of two neighbouring floats read as
// strtof reads them in the "C" locale this process runs in (glibc rounds
// correctly).
TEST(StringParse, FloatNearHalfwayMatchesStrtof) {
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    std::mt19937 rng(11);
    int mismatches = 0, doubleRoundingWouldFail = 0;
    for (int k = 0; k < 5000; ++k) {
        std::uint32_t const low =
            static_cast<std::uint32_t>(rng() % 0x7F7FFFFFu); // finite, with a finite neighbour above
        double const mid = (double(floatOf(low)) + double(floatOf(low + 1))) / 2; // exact
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", static_cast<int>(8 + rng() % 12), mid);
        float const theirs = std::strtof(text, nullptr);
        if (static_cast<float>(std::strtod(text, nullptr)) != theirs) ++doubleRoundingWouldFail;
        float ours = 0;
        ASSERT_TRUE(String::parse(String(text), ours)) << text;
        if (bitsOf(ours) != bitsOf(theirs) && ++mismatches <= 5) ADD_FAILURE() << "text \"" << text << "\"";
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(doubleRoundingWouldFail, 0); // the texts do reach the hard cases
}

// Every text that format(double) writes reads back to a value that formats the same.
TEST(StringParse, DoubleRoundTrip) {
    for (double x : {0.0, -0.0, 1.0 / 3.0, 123456.789, -1e-7, 6.02214076e23}) {
        double back = 0;
        String text = String::format(x, 24);
        ASSERT_TRUE(String::parse(text, back)) << text.buf();
        // Texts are compared rather than values because -0.0 == 0.0 holds, while "-0" and "0"
        // differ.
        EXPECT_EQ(std::string(String::format(back, 24).buf()), text.buf());
    }
}

// strtod's "C" prefix rules, with the end of what was read.
TEST(DtoaStrtod, PrefixRules) {
    struct {
        char const* text;
        double value;
        int read;
    } const rows[] = {
        {"1.5", 1.5, 3},
        {"+2", 2.0, 2},
        {"-2.5e1x", -25.0, 6},
        {"1.5e", 1.5, 3},
        {"1.5e+", 1.5, 3},
        {"-", 0.0, 0},
        {"+-1", 0.0, 0},
        {".", 0.0, 0},
        {"", 0.0, 0},
        {"  \t7", 7.0, 4},
        {"1e999", HUGE_VAL, 5},
        {"-1e999", -HUGE_VAL, 6},
        {"infinity!", HUGE_VAL, 8},
        {"-INF", -HUGE_VAL, 4},
        {"0x1.8p1", 3.0, 7},
        {"0x10", 16.0, 4},
        {"0xg", 0.0, 1},
        {"0x1p99999", HUGE_VAL, 9},
        {"0x1p-99999", 0.0, 10},
        {"1,5", 1.0, 1},
    };
    for (auto const& r : rows) {
        char* end = nullptr;
        double const v = qv::impl::dtoa_strtod(r.text, &end);
        EXPECT_EQ(v, r.value) << r.text;
        EXPECT_EQ(end - r.text, r.read) << r.text;
    }
    char* end = nullptr;
    EXPECT_TRUE(std::isnan(qv::impl::dtoa_strtod("nan(123)", &end)));
    EXPECT_STREQ(end, "");
}

// A hexadecimal float out of range is inf or 0 as strtod makes it, decided by
// where its leading digit lies: digits, leading zeros and zeros after the
// point all count, and a huge exponent neither wraps nor overflows.
TEST(DtoaStrtod, HexOutOfRange) {
    std::string const zeros(600, '0');
    std::string const texts[] = {
        "0x1p99999",
        "0x1p-99999",
        "-0x1p99999",
        "0x1p99999999999999999999",
        "0x1p-99999999999999999999",
        "0x1" + zeros + "p-1000",  // many digits before the point lift a negative exponent
        "0x" + zeros + "1p-1080",  // leading zeros add nothing
        "0x0." + zeros + "1p1000", // zeros after the point lower a positive exponent
        "0x." + zeros + "1p+1000",
        "0x1.8p1024",
        "0x0.8p-1074",
    };
    for (std::string const& t : texts) {
        char* ourEnd = nullptr;
        char* theirEnd = nullptr;
        double const ours = qv::impl::dtoa_strtod(t.c_str(), &ourEnd);
        double const theirs = std::strtod(t.c_str(), &theirEnd);
        EXPECT_EQ(ours, theirs) << t.substr(0, 40);
        EXPECT_EQ(ourEnd - t.c_str(), theirEnd - t.c_str()) << t.substr(0, 40);
    }
}

// Random texts of number-ish bytes read exactly as strtod reads them in the
// "C" locale this process runs in: the same value (NaNs aside) and the same end.
TEST(DtoaStrtod, MatchesStrtodInTheCLocale) {
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    std::mt19937_64 rng(7);
    char const extra[] = ".eE+-xXpPabcfinINFtyAn( )";
    int mismatches = 0;
    for (int k = 0; k < 200000; ++k) {
        char text[32];
        int const n = static_cast<int>(rng() % 30);
        for (int i = 0; i < n; ++i)
            text[i] =
                rng() % 100 < 70 ? static_cast<char>('0' + rng() % 10) : extra[rng() % (sizeof extra - 1)];
        text[n] = 0;
        char* ourEnd = nullptr;
        char* theirEnd = nullptr;
        double const ours = qv::impl::dtoa_strtod(text, &ourEnd);
        double const theirs = std::strtod(text, &theirEnd);
        bool const same = (std::isnan(ours) && std::isnan(theirs)) ||
                          (ours == theirs && std::signbit(ours) == std::signbit(theirs));
        if (!same || ourEnd != theirEnd) {
            if (++mismatches <= 5) ADD_FAILURE() << "text \"" << text << "\"";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// value is ignored when ok is false, because expectInts then wants 0.
template <class T>
struct IntRow {
    char const* text;
    bool ok;
    T value;
};

template <class T>
void expectInts(std::vector<IntRow<T>> const& rows, R radix) {
    for (auto const& r : rows) {
        // 99 is neither 0 nor a value in the rows, so the 0 wanted on failure must have been
        // written by parse.
        T out = T(99);
        EXPECT_EQ(String::parse(String(r.text), out, radix), r.ok) << r.text;
        EXPECT_EQ(out, r.ok ? r.value : T(0)) << r.text; // 0 on failure
    }
}

// Deliberate: "-0x0000002A" reads as +42, the minus sign is not applied on
// the full-width hexadecimal path; "+42" is refused while "-" alone is 0.
TEST(StringParse, IntDecimal) {
    expectInts<int>(
        {
            {"42", true, 42},
            {"-42", true, -42},
            {"42L", true, 42},
            {"42u", true, 42},
            {"42UL", true, 42},
            {"+42", false, 0},
            {"4 2", false, 0},
            {"4.2", false, 0},
            {"", false, 0},
            {"-", true, 0},
            {"UL", true, 0},
            {"-2147483648", true, INT32_MIN},
            {"4294967295", true, -1},
            {"0x0000002A", true, 42},
            {"0x2A", false, 0},
            {"-0x0000002A", true, 42},
            {"0X0000002aUL", true, 42},
            {"0x0000002G", false, 0},
            {" 5", false, 0},
            {"5 ", false, 0},
        },
        R::Dec);
    expectInts<unsigned char>(
        {
            {"-1", true, 255},
            {"300", true, 44},
            {"0300", true, 44},
            {"255", true, 255},
            {"0xFF", true, 255},
            {"0x00FF", false, 0},
        },
        R::Dec);
    expectInts<unsigned long long>(
        {
            {"-1", true, UINT64_MAX},
            {"18446744073709551615", true, UINT64_MAX},
            {"18446744073709551616", true, 0},
        },
        R::Dec);
    expectInts<long long>({{"-9223372036854775808", true, INT64_MIN}}, R::Dec);
    expectInts<short>({{"-32768", true, -32768}, {"65535", true, -1}}, R::Dec);
}

TEST(StringParse, IntHex) {
    expectInts<signed char>(
        {
            {"7f", true, 127},
            {"0x7f", true, 127},
            {"-0x7f", true, -127},
            {"FF", true, -1},
            {"1FF", true, -1},
            {"0x", true, 0},
            {"-", true, 0},
            {"0xL", true, 0},
            {"", false, 0},
        },
        R::Hex);
    expectInts<unsigned int>(
        {
            {"F", true, 15},
            {"FFF", true, 4095},
            {"0xg1", false, 0},
            {"0x-1f", false, 0},
            {"0XdeadBEEFul", true, 0xDEADBEEF},
            {"123456789", true, 0x23456789},
        },
        R::Hex);
    // Any radix other than Dec reads hexadecimal.
    expectInts<int>({{"10", true, 16}}, static_cast<R>(7));
}

// The log's warnings, seen through a subscriber after the start-up flush.
std::vector<std::string> g_warnings;
// Only its address is used, as the key of the subscription.
int g_subscriberKey;

// Copies the text, so the list does not depend on how long the log keeps it. Other levels are
// passed over.
void collectWarnings(void*, qv::LogType level, char const* text) {
    if (level == qv::LogType::Warning) g_warnings.push_back(text);
}

// The order matters: start-up messages and the blank line may reach the subscriber, so the list is
// cleared after them and holds just what parse logs. The list is returned by copy because the next
// call clears it.
template <class T>
std::vector<std::string> warningsOf(char const* text, R radix) {
    qv::subscribeLog(&g_subscriberKey, collectWarnings);
    qv::flushStartupMessages();
    qv::logNewLine(); // a repeat of the previous message would be dropped
    g_warnings.clear();
    T out;
    EXPECT_TRUE(String::parse(String(text), out, radix)) << text;
    return g_warnings;
}

// More digits than the type's largest value has is narrowing, whatever the
// magnitude; the text is quoted as given, the value as format() writes it.
TEST(StringParse, NarrowingWarnings) {
    using W = std::vector<std::string>;
    struct {
        std::vector<std::string> got;
        W want;
    } const rows[] = {
        {warningsOf<unsigned char>("0300", R::Dec), W{"Narrowed 0300 to UInt8 (44)."}},
        {warningsOf<unsigned char>("300", R::Dec), W{}},
        {warningsOf<signed char>("0127", R::Dec), W{"Narrowed 0127 to Int8 (127)."}},
        {warningsOf<int>("-00000000042UL", R::Dec), W{"Narrowed -00000000042UL to Int32 (-42)."}},
        {warningsOf<int>("0x0000002AUL", R::Dec), W{}},
        {warningsOf<long long>("99999999999999999999", R::Dec),
         W{"Narrowed 99999999999999999999 to Int64 (7766279631452241919)."}},
        {warningsOf<std::int64_t>("-99999999999999999999", R::Dec),
         W{"Narrowed -99999999999999999999 to Int64 (-7766279631452241919)."}},
        {warningsOf<unsigned long long>("000000000000000000001", R::Dec),
         W{"Narrowed 000000000000000000001 to UInt64 (1)."}},
        {warningsOf<signed char>("FF", R::Hex), W{}},
        {warningsOf<signed char>("1FF", R::Hex), W{"Narrowed 1FF to Int8 (0x-1)."}},
        {warningsOf<short>("-12345", R::Hex), W{"Narrowed -12345 to Int16 (0x-2345)."}},
        {warningsOf<unsigned short>("0x10000", R::Hex), W{"Narrowed 0x10000 to UInt16 (0x0)."}},
        {warningsOf<unsigned int>("123456789", R::Hex), W{"Narrowed 123456789 to UInt32 (0x23456789)."}},
        {warningsOf<std::uint64_t>("1FFFFFFFFFFFFFFFF", R::Hex),
         W{"Narrowed 1FFFFFFFFFFFFFFFF to UInt64 (0xFFFFFFFFFFFFFFFF)."}},
    };
    for (std::size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_EQ(rows[i].got, rows[i].want) << "row " << i;
}

TEST(StringParse, LongForwarding) {
    std::int64_t i = 1;
    EXPECT_TRUE(String::parse(String("-9223372036854775808"), i));
    EXPECT_EQ(i, INT64_MIN);
    std::size_t u = 1;
    EXPECT_TRUE(String::parse(String("ff"), u, R::Hex));
    EXPECT_EQ(u, 255u);
    // A failed parse sets an unsigned long to 0 too, here over the 255 just read.
    EXPECT_FALSE(String::parse(String("x"), u));
    EXPECT_EQ(u, 0u);
}

TEST(StringParse, Colours) {
    qv::math::Argb8 a{};
    ASSERT_TRUE(String::parse(String("0xFF00FF00"), a));
    EXPECT_EQ(a.c[0], 0x00); // first byte least significant
    EXPECT_EQ(a.c[1], 0xFF);
    EXPECT_EQ(a.c[2], 0x00);
    EXPECT_EQ(a.c[3], 0xFF);
    EXPECT_EQ(std::string(String::format(a).buf()), "0xFF00FF00");
    qv::math::ColorRef c = qv::math::ColorRef::fromWord(0x12345678);
    // The prefix is optional and missing high digits are zero, so six digits leave the top byte 0.
    EXPECT_TRUE(String::parse(String("abcdef"), c));
    EXPECT_EQ(c.word(), 0xABCDEFu);
    EXPECT_FALSE(String::parse(String("0xZZ"), c));
    EXPECT_EQ(c.word(), 0u); // 0 on failure
}

TEST(StringParse, StreamForms) {
    int i = 5;
    double d = 2.5;
    // A failed >> does not stop the chain, and each target follows its own rule: the int becomes 0
    // and the double keeps 2.5.
    String s("nope");
    s >> i >> d;
    EXPECT_EQ(i, 0);
    EXPECT_EQ(d, 2.5);
    String("17") >> i;
    EXPECT_EQ(i, 17);
    // signed char is read as a number, not as one character.
    signed char sc = 0;
    String("-5") >> sc;
    EXPECT_EQ(sc, -5);
    bool b = false;
    String(" on ") >> b;
    EXPECT_TRUE(b);
}

} // namespace
