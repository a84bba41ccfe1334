/*
 * Checks qv::sys::Time: formatting with strftime-style patterns in UTC or local time, reading the
 * clock, and copying. The cases compare plain strings made from the returned text. TZ is shared by
 * the whole process, so the case that changes it calls tzset after each change and removes it at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "qv/sys_time.h"

namespace {

std::string str(qv::String const& s) { return std::string(s.buf(), s.len()); }

TEST(SysTime, FormatsInUtc) {
    struct FormatCase {
        std::int64_t seconds;
        std::string pattern;
        std::string expected;
    };
    // 13 h 5 min 9 s is 47109 seconds, which the 12-hour clock shows as 01:05:09, while noon gives
    // 12, not 00. The empty pattern matters because strftime returns 0 both for an empty result
    // and for a buffer that is too small.
    FormatCase const cases[] = {
        {0, "%Y-%m-%d %H:%M:%S", "1970-01-01 00:00:00"},
        {13 * 3600 + 5 * 60 + 9, "%d-%m-%Y %I:%M:%S", "01-01-1970 01:05:09"}, // 12-hour clock
        {12 * 3600, "%I", "12"},
        {-1, "%Y-%m-%d %H:%M:%S", "1969-12-31 23:59:59"},
        {1767225600, "%Y", "2026"},
        {0, "", ""},
        {0, "%%", "%"},
        {0, std::string(300, 'x'), std::string(300, 'x')}, // beyond the first buffer
    };
    for (FormatCase const& c : cases)
        EXPECT_EQ(str(qv::sys::Time(c.seconds).format(c.pattern.c_str(), false)), c.expected) << c.pattern;
    EXPECT_EQ(str(qv::sys::Time(0).format(nullptr, false)), "");
}

TEST(SysTime, LocalFollowsTimeZone) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(str(qv::sys::Time(0).format("%Y-%m-%d %H:%M", true)), "1970-01-01 00:00");
    ::setenv("TZ", "XYZ-3", 1); // POSIX form: three hours east of UTC
    ::tzset();
    EXPECT_EQ(str(qv::sys::Time(0).format("%Y-%m-%d %H:%M", true)), "1970-01-01 03:00");
    // The same zone is still set, so this shows that the UTC form ignores it.
    EXPECT_EQ(str(qv::sys::Time(0).format("%H:%M", false)), "00:00");
    ::unsetenv("TZ");
    ::tzset();
}

TEST(SysTime, UnconvertibleTimeGivesEmptyText) {
    // About 292 billion years, far beyond the int that holds the year in struct tm, so the
    // conversion fails.
    std::int64_t const far = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(str(qv::sys::Time(far).format("%Y", true)), "");
    EXPECT_EQ(str(qv::sys::Time(far).format("%Y", false)), "");
    EXPECT_EQ(str(qv::sys::Time(std::numeric_limits<std::int64_t>::min()).format("%Y", false)), "");
}

TEST(SysTime, NowAndYear) {
    std::time_t const before = std::time(nullptr);
    qv::sys::Time const t = qv::sys::Time::now();
    std::time_t const after = std::time(nullptr);
    EXPECT_GE(t.secondsSinceEpoch(), static_cast<std::int64_t>(before));
    EXPECT_LE(t.secondsSinceEpoch(), static_cast<std::int64_t>(after));
    // The year is read between two readings of the clock, so a change of year
    // (midnight on New Year's Eve) between them is no failure.
    std::string const yearBefore = str(t.format("%Y", true));
    std::string const year = std::to_string(qv::sys::Time::year());
    std::string const yearAfter = str(qv::sys::Time::now().format("%Y", true));
    EXPECT_TRUE(year == yearBefore || year == yearAfter)
        << year << " not " << yearBefore << " or " << yearAfter;
    EXPECT_EQ(qv::sys::Time().secondsSinceEpoch(), 0);
}

TEST(SysTime, CopiesShareTheValue) {
    qv::sys::Time a(42);
    qv::sys::Time b = a;
    qv::sys::Time c;
    c = b;
    EXPECT_EQ(c.secondsSinceEpoch(), 42);
    EXPECT_EQ(str(c.format("%S", false)), "42");
}

// The local flag is a bool: a second text must not compile as "local".
template <class A, class = void>
struct FormatsWith : std::false_type {};
// Chosen just when the call compiles with an A as second argument; otherwise the false primary
// template stands.
template <class A>
struct FormatsWith<
    A, std::void_t<decltype(std::declval<qv::sys::Time const&>().format("%Y", std::declval<A>()))>>
    : std::true_type {};

TEST(SysTime, LocalFlagTakesNoPointer) {
    // A pointer converts implicitly to bool, so a plain bool parameter alone would accept this
    // call.
    EXPECT_FALSE(FormatsWith<char const*>::value);
    EXPECT_TRUE(FormatsWith<bool>::value);
}

} // namespace
