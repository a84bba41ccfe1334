/*
 * Pins the exact texts that qv::String makes from printf formats, numbers, colours, durations and
 * times, and which argument types its overloads accept. Tests build tables of finished Strings
 * beside the wanted literals and pass them to expectRows, which compares them through str. Times
 * are also checked against asctimeOf, an independent route through the C library. The overload
 * guards are decided at compile time. The tests share the process locale and the TZ variable, so a
 * test that changes either has to put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "qv/math.h"
#include "qv/string.h"

using qv::String;

namespace {

// Copies len() bytes instead of stopping at a NUL, so a String with a wrong length or a stray NUL
// fails the comparison.
std::string str(String const& s) { return std::string(s.buf(), s.len()); }

struct Row {
    String got;
    char const* want;
};

// EXPECT lets the later rows run after a failure. The index counts from 0 and is the only hint to
// which row failed.
void expectRows(std::vector<Row> const& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(str(rows[i].got), rows[i].want) << "row " << i;
}

TEST(StringFormat, PrintfStyle) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
    String const fromEmpty = String::format("");
#pragma GCC diagnostic pop
    // The result ends at the first NUL: "a%cb" with 0 prints a, NUL, b and gives "a".
    expectRows({
        {String::format(nullptr), ""},
        {fromEmpty, ""},
        {String::format("%s", ""), ""},
        {String::format("a%cb", 0), "a"},
        {String::format("%d-%s-%.2f", 5, "x", 1.5), "5-x-1.50"},
        {String::format("%llu", 18446744073709551615ULL), "18446744073709551615"},
    });
    // Around the size of the first buffer, with and without a NUL inside.
    for (std::size_t n : {253u, 254u, 255u, 256u, 5000u}) {
        // The brackets add two characters, so n = 254 makes a text of 256. The lengths step over
        // the boundary one by one, and 5000 lies far beyond it.
        std::string const big(n, 'z');
        EXPECT_EQ(str(String::format("<%s>", big.c_str())), "<" + big + ">") << n;
        // The printed length is n + 5 but the text ends at the NUL, so the result must have n
        // characters, also when it outgrows the first buffer.
        EXPECT_EQ(str(String::format("%s%c%s", big.c_str(), 0, "tail")), big) << n;
    }
}

// A NUL character gives an empty text, not a text of length 1.
TEST(StringFormat, BoolAndChar) {
    expectRows({
        {String::format(true), "true"},
        {String::format(false), "false"},
        {String::format('A'), "A"},
        {String::format('\0'), ""},
    });
}

TEST(StringFormat, DoubleTrimming) {
    // Without a count a double gets 12 decimals, then trailing zeros and a bare point go, while
    // the zeros of 100 stay. Exact halves round to even: 2.5 gives 2 and 3.5 gives 4. But 0.05
    // gives 0.1, since the stored double lies slightly above 0.05.
    expectRows({
        {String::format(0.1 + 0.2), "0.3"},
        {String::format(1.0 / 3.0), "0.333333333333"},
        {String::format(2.0 / 3.0), "0.666666666667"},
        {String::format(100.0), "100"},
        {String::format(-1.5), "-1.5"},
        {String::format(-0.0), "-0"},
        {String::format(0.0), "0"},
        {String::format(1e20), "100000000000000000000"},
        {String::format(2.5f), "2.5"},
        {String::format(0.1f), "0.1"},
        {String::format(1e-6f), "0"},
        {String::format(1.25, 2), "1.25"},
        {String::format(1.05, 2), "1"},
        {String::format(7.01, 2), "7"},
        {String::format(0.105, 3), "0.1"},
        {String::format(10.0, 1), "10"},
        {String::format(0.05, 1), "0.1"},
        {String::format(2.5, 0), "2"},
        {String::format(3.5, 0), "4"},
        {String::format(2.5f, 3), "2.5"},
        {String::format(1.0 / 0.0), "inf"},
        {String::format(-1.0 / 0.0), "-inf"},
    });
    // The longest text: 309 integer digits and 24 decimals fit the stack buffer.
    String big = String::format(-1.7976931348623157e308, 24);
    // One sign plus 309 integer digits. The value is whole, so all 24 decimals are zeros and are
    // trimmed together with the point.
    EXPECT_EQ(big.len(), 310u);
    EXPECT_EQ(str(big).substr(0, 17), "-1797693134862315");
}

// vsnprintf reports -1 for a wide character the "C" locale cannot encode:
// the text is empty, also when a long text comes first.
TEST(StringFormat, FailedVsnprintfGivesEmpty) {
    // The failure depends on the "C" locale; one that can encode the character would make the call
    // succeed and the test meaningless.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    std::string const big(300, 'z');
    EXPECT_EQ(str(String::format("%ls", L"\u00e9")), "");
    // The 300 characters printed before the failure must be dropped as well, so no partial text
    // comes back.
    EXPECT_EQ(str(String::format("%s%ls", big.c_str(), L"\u00e9")), "");
}

TEST(StringFormat, DecimalsAreClamped) {
    // The exact decimal digits of the double nearest 1/3, 24 of them.
    EXPECT_EQ(str(String::format(1.0 / 3.0, 24)), "0.333333333333333314829616");
    // A request for 30 decimals gives 24, the upper limit. The digits after the zeros are those of
    // the stored double, which is not exactly 0.1.
    EXPECT_EQ(str(String::format(0.1, 30)), "0.100000000000000005551115");
    for (double x : {1.0 / 3.0, 2.5, -7.125, 1e-30}) {
        EXPECT_EQ(str(String::format(x, 25)), str(String::format(x, 24))) << x;
        // Negative counts act as 0.
        EXPECT_EQ(str(String::format(x, -3)), str(String::format(x, 0))) << x;
    }
}

TEST(StringFormat, Integers) {
    using R = String::Radix;
    // In hex the sign follows the prefix and signed types use lower-case digits, so -31 gives
    // 0x-1f, while unsigned types use upper case. The minimum values are included because their
    // magnitude does not fit the signed type: INT64_MIN needs 0x8000000000000000. The last two
    // rows show that a radix value outside the named ones acts as hex.
    expectRows({
        {String::format(static_cast<signed char>(-128)), "-128"},
        {String::format(static_cast<short>(-32768)), "-32768"},
        {String::format(0), "0"},
        {String::format(-42), "-42"},
        {String::format(static_cast<long long>(INT64_MIN)), "-9223372036854775808"},
        {String::format(static_cast<unsigned char>(255)), "255"},
        {String::format(UINT64_MAX), "18446744073709551615"},
        {String::format(0, R::Hex), "0x0"},
        {String::format(-1, R::Hex), "0x-1"},
        {String::format(255, R::Hex), "0xff"},
        {String::format(-31, R::Hex), "0x-1f"},
        {String::format(static_cast<signed char>(-128), R::Hex), "0x-80"},
        {String::format(static_cast<long long>(INT64_MIN), R::Hex), "0x-8000000000000000"},
        {String::format(255u, R::Hex), "0xFF"},
        {String::format(0u, R::Hex), "0x0"},
        {String::format(4294967295u, R::Hex), "0xFFFFFFFF"},
        {String::format(static_cast<unsigned short>(0xBEEF), R::Hex), "0xBEEF"},
        {String::format(18446744073709551615ULL, R::Hex), "0xFFFFFFFFFFFFFFFF"},
        {String::format(255, static_cast<R>(7)), "0xff"},
        {String::format(255u, static_cast<R>(-1)), "0xFF"},
    });
}

// int64_t, uint64_t and size_t are long and unsigned long here.
TEST(StringFormat, LongForwarding) {
    // long and long long are distinct types even at equal width, so format, the constructor and
    // operator<< are each tried with both signs.
    expectRows({
        {String::format(std::int64_t(INT64_MIN)), "-9223372036854775808"},
        {String::format(std::size_t(42)), "42"},
        {String::format(std::uint64_t(UINT64_MAX), String::Radix::Hex), "0xFFFFFFFFFFFFFFFF"},
        {String::format(std::int64_t(-255), String::Radix::Hex), "0x-ff"},
        {String(std::int64_t(-7)), "-7"},
        {String(std::size_t(7)), "7"},
        {String("n=") << std::size_t(3) << std::int64_t(-4), "n=3-4"},
    });
}

TEST(StringFormat, Colours) {
    // The first byte is the least significant.
    EXPECT_EQ(str(String::format(qv::math::Argb8{{0x00, 0xFF, 0x00, 0xFF}})), "0xFF00FF00");
    // Leading zeros are not written: the bytes 01 00 00 00 give 0x1, not eight digits.
    EXPECT_EQ(str(String::format(qv::math::ColorRef{{0x01, 0x00, 0x00, 0x00}})), "0x1");
    EXPECT_EQ(str(String::format(qv::math::ColorRef{{0x78, 0x56, 0x34, 0x12}})), "0x12345678");
}

TEST(StringFormat, Seconds) {
    // The text starts at the largest unit that is not zero and then shows every smaller one, so
    // 3600 gives "1h 0m 0s". Hours are the top unit: 90000 gives 25h. With the flag set, colons
    // replace the letters, without padding. In the last row the hours are 2^32, which prints as 0,
    // yet the hour part still appears because the full value is not zero.
    expectRows({
        {String::formatSeconds(0, false), "0s"},
        {String::formatSeconds(0, true), "0"},
        {String::formatSeconds(5, false), "5s"},
        {String::formatSeconds(60, false), "1m 0s"},
        {String::formatSeconds(60, true), "1:0"},
        {String::formatSeconds(3725, false), "1h 2m 5s"},
        {String::formatSeconds(3725, true), "1:2:5"},
        {String::formatSeconds(3600, false), "1h 0m 0s"},
        {String::formatSeconds(90000, false), "25h 0m 0s"},
        // Each number is printed as the 32-bit unsigned value that "%u" reads.
        {String::formatSeconds(3600ULL * (1ULL << 32) + 61, false), "0h 1m 1s"},
    });
}

TEST(StringFormat, MilliSeconds) {
    // For example, 3723004 is 3723 s and 4 ms, and 3723 s is 1 h, 2 min and 3 s.
    expectRows({
        {String::formatMilliSeconds(0, false), "0ms"},
        {String::formatMilliSeconds(0, true), "0"},
        {String::formatMilliSeconds(7, false), "7ms"},
        {String::formatMilliSeconds(1000, false), "1s 0ms"},
        {String::formatMilliSeconds(61001, false), "1m 1s 1ms"},
        {String::formatMilliSeconds(61001, true), "1:1:1"},
        {String::formatMilliSeconds(3723004, false), "1h 2m 3s 4ms"},
        {String::formatMilliSeconds(3723004, true), "1:2:3:4"},
    });
}

TEST(StringFormat, MicroSeconds) {
    // What follows the dot is a count of microseconds, not a decimal fraction: 4005 is 4 ms and 5
    // µs and gives 4.5ms, while 4500 gives 4.500ms. With the flag set the count is a field of its
    // own, as in 4:5. Below 1000 the unit is µs, written as the UTF-8 bytes CE BC for the first
    // letter.
    expectRows({
        {String::formatMicroSeconds(0, false), "0\xCE\xBCs"},
        {String::formatMicroSeconds(0, true), "0"},
        {String::formatMicroSeconds(999, false), "999\xCE\xBCs"},
        {String::formatMicroSeconds(999, true), "999"},
        {String::formatMicroSeconds(1000, false), "1.0ms"},
        {String::formatMicroSeconds(4005, false), "4.5ms"}, // deliberate: the microseconds unpadded
        {String::formatMicroSeconds(4050, false), "4.50ms"},
        {String::formatMicroSeconds(4500, false), "4.500ms"},
        {String::formatMicroSeconds(4005, true), "4:5"},
        {String::formatMicroSeconds(2004005, false), "2s 4.5ms"},
        {String::formatMicroSeconds(62004005, false), "1m 2s 4.5ms"},
        {String::formatMicroSeconds(3662004005ULL, false), "1h 1m 2s 4.5ms"},
        {String::formatMicroSeconds(3662004005ULL, true), "1:1:2:4:5"},
    });
}

// The wanted text for a time, in the zone in force. It cuts the newline that asctime_r adds and
// returns an empty text if either call fails.
std::string asctimeOf(std::time_t t) {
    std::tm tm;
    char buf[64];
    if (!localtime_r(&t, &tm) || !asctime_r(&tm, buf)) return "";
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

TEST(StringFormat, TimeMatchesAsctime) {
    // Starts at 1 because 0 stands for the current time.
    for (unsigned long long t : {1ULL, 86399ULL, 1000000000ULL, 1767225600ULL, 4102444800ULL}) {
        String s = String::formatTime(t);
        EXPECT_EQ(str(s), asctimeOf(static_cast<std::time_t>(t))) << t;
        EXPECT_NE(s.buf()[s.len() - 1], '\n');
    }
}

TEST(StringFormat, TimeZeroIsNow) {
    // The clock may tick during the call, so the text may match the second read before it or the
    // one read after it.
    std::time_t const before = std::time(nullptr);
    std::string const got = str(String::formatTime(0));
    std::time_t const after = std::time(nullptr);
    EXPECT_TRUE(got == asctimeOf(before) || got == asctimeOf(after)) << got;
}

// The fixed asctime form, in a known zone; years past 9999 are written whole.
TEST(StringFormat, TimeText) {
    char const* tz = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer that getenv returned. tz itself is
    // later used only to tell whether the variable was set.
    std::string const saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    expectRows({
        {String::formatTime(86399), "Thu Jan  1 23:59:59 1970"},
        {String::formatTime(946684800), "Sat Jan  1 00:00:00 2000"},
        {String::formatTime(1766745723), "Fri Dec 26 10:42:03 2025"},
        {String::formatTime(253402300800ULL), "Sat Jan  1 00:00:00 10000"},
    });
    // POSIX zone signs run the other way: UTC-2 is two hours ahead of UTC, so 23:59:59 on 1
    // January becomes 01:59:59 on the 2nd.
    setenv("TZ", "UTC-2", 1); // the zone is read again on each call, as localtime does
    EXPECT_EQ(str(String::formatTime(86399)), "Fri Jan  2 01:59:59 1970");
    if (tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library take up the restored zone now, since localtime_r is not required to read
    // TZ again.
    tzset();
}

// localtime fails for these; asctime(NULL) would crash.
TEST(StringFormat, TimeOutOfRangeIsEmpty) {
    // 2^62 seconds is more than 10^11 years, beyond what the int field tm_year can hold.
    EXPECT_EQ(str(String::formatTime(1ULL << 62)), "");
    EXPECT_EQ(str(String::formatTime(UINT64_MAX)), "");
}

TEST(StringFormat, NumberConstructorsAndAppends) {
    // signed char and unsigned char count as small numbers and plain char as a letter: in the
    // chained row the signed char 65 gives "65", but 'B' gives "B".
    expectRows({
        {String(-5), "-5"},
        {String(2.5f), "2.5"},
        {String(0.1), "0.1"},
        {String(static_cast<signed char>(65)), "65"},
        {String(static_cast<unsigned char>(200)), "200"},
        {String(18446744073709551615ULL), "18446744073709551615"},
        {String("x") << 3.0, "x3"},
        {String("a") << true << static_cast<signed char>(65) << 'B' << 2.5f << -1LL, "atrue65B2.5-1"},
        {String() << static_cast<unsigned short>(9) << 10u, "910"},
    });
}

// Whether each call compiles, for the overload guards below.
template <class A, class = void>
struct FormatTakes : std::false_type {};
// Chosen only if the call in decltype is well formed. Otherwise substitution fails quietly and the
// primary template answers false.
template <class A>
struct FormatTakes<A, std::void_t<decltype(String::format(std::declval<A>()))>> : std::true_type {};
template <class A, class = void>
struct AppendTakes : std::false_type {};
// Uses declval<String&> because the appends are tried on an lvalue String.
template <class A>
struct AppendTakes<A, std::void_t<decltype(std::declval<String&>() << std::declval<A>())>> : std::true_type {
};
template <class A, class = void>
struct DurationTakes : std::false_type {};
// True only if all three duration functions accept the type as their flag; one refusal makes it
// false.
template <class A>
struct DurationTakes<A, std::void_t<decltype(String::formatSeconds(1, std::declval<A>())),
                                    decltype(String::formatMilliSeconds(1, std::declval<A>())),
                                    decltype(String::formatMicroSeconds(1, std::declval<A>()))>>
    : std::true_type {};

// Texts keep their text overloads; no other pointer slips into a bool one
// (format((void*)p) would otherwise be "true").
static_assert(FormatTakes<char const*>::value && FormatTakes<char*>::value && FormatTakes<bool>::value);
static_assert(!FormatTakes<void*>::value && !FormatTakes<unsigned char const*>::value &&
              !FormatTakes<int const*>::value);
static_assert(AppendTakes<char const*>::value && AppendTakes<char*>::value && AppendTakes<bool>::value);
// These pointers would otherwise convert to bool and append "true".
static_assert(!AppendTakes<void*>::value && !AppendTakes<signed char const*>::value);
// Guards the flag too: a text passed as the second argument would silently count as true.
static_assert(DurationTakes<bool>::value && !DurationTakes<char const*>::value);

TEST(StringFormat, TextsKeepTheirTextOverloads) {
    char text[] = "abc";
    // Needs a char* that is not const. The assertions above show only that such a call compiles;
    // this test shows that the text overload is the one chosen.
    char* mutableText = text;
    EXPECT_EQ(str(String("x") << mutableText), "xabc");
    EXPECT_EQ(str(String::format("%s", mutableText)), "abc");
    // Appending a null text adds nothing.
    EXPECT_EQ(str(String("x") << static_cast<char const*>(nullptr)), "x");
}

TEST(StringFormat, WriterAppend) {
    // The same operator appends to an fmt buffer, and an empty String in the chain leaves it
    // unchanged.
    fmt::memory_buffer w;
    w << String("ab") << String() << String("cd");
    EXPECT_EQ(fmt::to_string(w), "abcd");
}

// Formatting shares no state: many threads at once give the same texts.
TEST(StringFormat, ManyThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized later, since each thread holds a reference to
    // its own element. With one counter per thread no lock is needed.
    std::vector<int> bad(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &mine = bad[static_cast<std::size_t>(t)]] {
            for (int i = 0; i < 2000; ++i) {
                double x = 0;
                // 1.5 + t is exact in binary, so thread 0 must see "1.5" and thread 7 "8.5".
                if (str(String::format(1.5 + t, 3)) != std::to_string(t + 1) + ".5") ++mine;
                // Multiples of 0.25 are exact in binary and need at most two decimals, so parsing
                // the text must give back the same double.
                if (!String::parse(String::format(0.25 * i, 2), x) || x != 0.25 * i) ++mine;
                if (str(String::format(i, String::Radix::Hex)) != fmt::format("0x{:x}", i)) ++mine;
            }
        });
    }
    // All threads are joined before the counters are read, so every increment is visible here.
    for (auto& th : threads) th.join();
    for (std::size_t t = 0; t < bad.size(); ++t) EXPECT_EQ(bad[t], 0) << "thread " << t;
}

} // namespace
