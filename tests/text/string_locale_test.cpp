// Number texts must not follow the process locale, and formatting or parsing
// must leave the locale alone. Runs in its own process: it changes the locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>

#include "qv/string.h"

using qv::String;

namespace {

char const* const kLocale = "de_DE.UTF-8";

// Puts a decimal-comma locale in force: the installed one, or one compiled
// with localedef into a private directory named by LOCPATH.
class DecimalCommaLocale : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::setlocale(LC_ALL, kLocale)) {
            s_ok = true;
            return;
        }
        char dir[] = "/tmp/qv-locale-XXXXXX";
        if (!mkdtemp(dir)) return;
        s_dir = dir;
        std::string const cmd = "localedef -i de_DE -f UTF-8 " + s_dir + "/" + kLocale + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return;
        setenv("LOCPATH", dir, 1);
        s_ok = std::setlocale(LC_ALL, kLocale) != nullptr;
    }

    // The loaded locale stays mapped; only the files go.
    static void TearDownTestSuite() {
        if (!s_dir.empty()) std::system(("rm -rf " + s_dir).c_str());
    }

    void SetUp() override {
        if (!s_ok) GTEST_SKIP() << "no " << kLocale << " locale and no localedef";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }

    static bool s_ok;
    static std::string s_dir;
};

bool DecimalCommaLocale::s_ok = false;
std::string DecimalCommaLocale::s_dir;

std::string str(String const& s) { return std::string(s.buf(), s.len()); }

TEST_F(DecimalCommaLocale, FormattingIgnoresIt) {
    EXPECT_EQ(str(String::format(-1.5)), "-1.5");
    EXPECT_EQ(str(String::format(2.5f)), "2.5");
    EXPECT_EQ(str(String::format(1.0 / 3.0, 4)), "0.3333");
    EXPECT_EQ(str(String(1234567.25)), "1234567.25");
    EXPECT_EQ(str(String::format(1234567)), "1234567");
    // printf-style text is the caller's choice and does follow it.
    EXPECT_EQ(str(String::format("%.1f", 1.5)), "1,5");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), kLocale);
}

TEST_F(DecimalCommaLocale, ParsingIgnoresIt) {
    double d = 0;
    EXPECT_TRUE(String::parse(String("1.5"), d));
    EXPECT_EQ(d, 1.5);
    float f = 0;
    EXPECT_TRUE(String::parse(String("-2.25e1"), f));
    EXPECT_EQ(f, -22.5f);
    d = 7;
    EXPECT_FALSE(String::parse(String("1,5"), d));
    EXPECT_EQ(d, 7);
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), kLocale);
}

// The C++ global locale is not consulted either, and stays as set.
TEST_F(DecimalCommaLocale, GlobalCppLocale) {
    std::locale const previous = std::locale::global(std::locale(kLocale));
    EXPECT_EQ(str(String::format(0.5)), "0.5");
    double d = 0;
    EXPECT_TRUE(String::parse(String("0.5"), d));
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(std::locale().name(), kLocale);
    std::locale::global(previous);
    std::setlocale(LC_ALL, kLocale);
}

} // namespace
