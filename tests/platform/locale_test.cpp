// currentLocale() in fresh processes whatever LANG and LC_ALL name, installed
// or not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <string>

#include "log_test_support.h"
#include "qv/os.h"

namespace {

struct LocaleCase {
    char const* lang;  // null: unset
    char const* lcAll; // null: unset
};

void setOrUnset(char const* name, char const* value) {
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

TEST(CurrentLocale, AlwaysEnglishAndNeverThrows) {
    LocaleCase const cases[] = {
        {nullptr, nullptr},
        {"C", nullptr},
        {"C.UTF-8", nullptr},
        {"de_DE.UTF-8", nullptr},
        {nullptr, "fr_FR.UTF-8"},
        {"xx_XX.UTF-8", nullptr},
        {nullptr, "xx_XX.UTF-8"},
        {"de_DE.UTF-8", "qv-no-such-locale"},
        {"", ""},
    };
    for (LocaleCase const& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + (c.lang ? c.lang : "(unset)") +
                     " LC_ALL=" + (c.lcAll ? c.lcAll : "(unset)"));
        // Each case is the first call of its own process.
        qvtest::inChildProcess([&] {
            setOrUnset("LANG", c.lang);
            setOrUnset("LC_ALL", c.lcAll);
            std::string first, second;
            EXPECT_NO_THROW(first = qv::os::currentLocale().buf());
            EXPECT_NO_THROW(second = qv::os::currentLocale().buf());
            EXPECT_EQ(first, "en");
            EXPECT_EQ(second, "en");
        });
    }
}

// The user's locale would throw here; currentLocale() does not read it.
TEST(CurrentLocale, UninstalledLocaleThatTheStandardLibraryRejects) {
    qvtest::inChildProcess([] {
        ::setenv("LC_ALL", "xx_XX.UTF-8", 1);
        bool threw = false;
        try {
            std::locale const user("");
        } catch (std::runtime_error const&) {
            threw = true;
        }
        if (!threw) {
            std::printf("the C++ library accepts an unknown locale here; nothing to show\n");
            return;
        }
        EXPECT_NO_THROW(EXPECT_EQ(std::string(qv::os::currentLocale().buf()), "en"));
    });
}

} // namespace
