// The log before the start-up messages are flushed: every message prints.
// This process never flushes; the after-flush phase lives in its own test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/log_test_support.h"
#include "qv/log.h"

using qv::LogType;
using qvtest::StdoutCapture;

namespace {

// Compared byte for byte, escape sequences included. The trailing space belongs to the prefix,
// which matters when a custom text brings a space of its own.
std::string const kInfo = "\x1b[96m[INFO]\x1b[0m ";
std::string const kWarn = "\x1b[93m[WARN]\x1b[0m ";
std::string const kError = "\x1b[91m[ERROR]\x1b[0m ";

// Console bytes of whatever steps prints, after a new line that clears the
// process-wide repeat filter.
std::string printed(std::function<void()> const& steps) {
    qv::logNewLine();
    StdoutCapture capture;
    // The steps run while the capture is alive, and all of them share one repeat filter that was
    // cleared just once, before the first.
    steps();
    return capture.text();
}

// Wrapping the text in a qv::String selects the form that takes finished text, unlike the printf
// form used in PrintfForms.
std::string printedMessage(LogType type, char const* text) {
    return printed([&] { qv::logMessage(type, qv::String(text, 0)); });
}

struct LineCase {
    char const* name;
    LogType type;
    char const* text;
    // The whole output for the row; an empty string means that not even a line end is printed.
    std::string expected;
};

TEST(LogConsole, LineOfEachLevel) {
    // A custom text that begins with an exact level tag has the tag replaced by the coloured
    // prefix. The prefix already ends in a space, so "[WARN] word" prints two spaces before
    // "word". Only the tag is cut off: "[INFO]] x" leaves "] x".
    LineCase const cases[] = {
        {"info", LogType::Info, "a", kInfo + "a\n"},
        {"warning", LogType::Warning, "w", kWarn + "w\n"},
        {"error", LogType::Error, "e", kError + "e\n"},
        {"custom plain", LogType::Custom, "plain", "plain\n"},
        {"custom error tag", LogType::Custom, "[ERROR]x", kError + "x\n"},
        {"custom tag keeps its space", LogType::Custom, "[WARN] word", kWarn + " word\n"},
        {"custom tag alone", LogType::Custom, "[INFO]", kInfo + "\n"},
        {"custom other tag", LogType::Custom, "[NOTE] x", "[NOTE] x\n"},
        {"custom text before tag", LogType::Custom, "pre [INFO] x", "pre [INFO] x\n"},
        {"custom no bracket", LogType::Custom, "no bracket", "no bracket\n"},
        {"custom tag case", LogType::Custom, "[info] x", "[info] x\n"},
        {"custom first bracket decides", LogType::Custom, "[INFO]] x", kInfo + "] x\n"},
        // Caller text is never a format: conversions print as they are.
        {"custom with conversions", LogType::Custom, "100% [%s] %n %d", "100% [%s] %n %d\n"},
        {"custom tag then conversions", LogType::Custom, "[WARN]%s%n", kWarn + "%s%n\n"},
        {"info with conversions", LogType::Info, "%s%n", kInfo + "%s%n\n"},
        {"level above custom", static_cast<LogType>(4), "x", ""},
        {"negative level", static_cast<LogType>(-1), "x", ""},
        {"empty info", LogType::Info, "", ""},
        {"empty custom", LogType::Custom, "", ""},
    };
    for (LineCase const& c : cases) EXPECT_EQ(printedMessage(c.type, c.text), c.expected) << c.name;
}

TEST(LogConsole, PrintfForms) {
    EXPECT_EQ(printed([] { qv::logInfo("%s=%d", "k", 3); }), kInfo + "k=3\n");
    EXPECT_EQ(printed([] { qv::logWarning("%lld%%", 50LL); }), kWarn + "50%\n");
    EXPECT_EQ(printed([] { qv::logError("%u", 7u); }), kError + "7\n");
    // The tag is recognised in the printf form as well, and the space after it stays, so two
    // spaces stand before "disk".
    EXPECT_EQ(printed([] { qv::logCustom("[ERROR] %s", "disk"); }), kError + " disk\n");
    EXPECT_EQ(printed([] { qv::logMessage(LogType::Warning, "%c", 'z'); }), kWarn + "z\n");
}

struct SequenceCase {
    char const* name;
    std::function<void()> steps;
    std::string expected;
};

TEST(LogConsole, RepeatsAndNewLines) {
    using qv::logInfo;
    SequenceCase const cases[] = {
        {"a a b a",
         [] {
             logInfo("a");
             logInfo("a");
             logInfo("b");
             logInfo("a");
         },
         kInfo + "a\n" + kInfo + "b\n" + kInfo + "a\n"},
        {"warning repeating info",
         [] {
             logInfo("same");
             qv::logWarning("same");
         },
         kInfo + "same\n"},
        {"a repeat is exact: case counts",
         [] {
             logInfo("a");
             logInfo("A");
         },
         kInfo + "a\n" + kInfo + "A\n"},
        {"custom repeating error",
         [] {
             qv::logError("x");
             qv::logCustom("x");
         },
         kError + "x\n"},
        {"new line lets a repeat through",
         [] {
             logInfo("a");
             qv::logNewLine();
             logInfo("a");
         },
         kInfo + "a\n" + kInfo + "a\n"},
        {"new line prints nothing", [] { qv::logNewLine(); }, ""},
        {"two separators",
         [] {
             qv::logSeparator();
             qv::logSeparator();
         },
         std::string(80, '=') + "\n"},
        {"separators apart",
         [] {
             qv::logSeparator();
             logInfo("x");
             qv::logSeparator();
         },
         std::string(80, '=') + "\n" + kInfo + "x\n" + std::string(80, '=') + "\n"},
    };
    for (SequenceCase const& c : cases) EXPECT_EQ(printed(c.steps), c.expected) << c.name;
}

TEST(LogConsole, Banner) {
    struct BannerCase {
        std::string text;
        std::string expected;
    };
    std::string const m77(77, 'b');
    // The bars share what 80 columns leave after the text and its two spaces, rounded down. Ten
    // characters leave 68, so 34 a side; eleven leave 67, so 33 a side and a line of 79. At 76 one
    // sign a side remains. At 77 the half would be 0, and four a side are used instead, which
    // makes the line longer than 80.
    BannerCase const cases[] = {
        {"abcdefghij", std::string(34, '=') + " abcdefghij " + std::string(34, '=')},
        {"abcdefghijk", std::string(33, '=') + " abcdefghijk " + std::string(33, '=')},
        {std::string(76, 'a'), "= " + std::string(76, 'a') + " ="},
        {m77, "==== " + m77 + " ===="},
        {"", std::string(39, '=') + "  " + std::string(39, '=')},
        // The banner holds caller text, which must never act as a format.
        {"50% %s %n", std::string(34, '=') + " 50% %s %n " + std::string(34, '=')},
    };
    for (BannerCase const& c : cases) {
        // The row's text is passed as an argument, so its own conversions reach the banner
        // unexpanded.
        std::string const out = printed([&] { qv::logBanner("%s", c.text.c_str()); });
        EXPECT_EQ(out, c.expected + "\n") << c.text;
    }
    EXPECT_EQ(printed([] { qv::logBanner("n=%d", 12); }),
              std::string(37, '=') + " n=12 " + std::string(37, '=') + "\n");
}

TEST(LogConsole, Colours) {
    struct ColourCase {
        int value;
        std::string expected;
    };
    // Values 1 to 3 give the same escapes as the error, warning and info prefixes, and 0 gives the
    // reset. Values outside 0 to 3 must write no bytes at all.
    ColourCase const cases[] = {
        {0, "\x1b[0m"}, {1, "\x1b[91m"}, {2, "\x1b[93m"}, {3, "\x1b[96m"}, {4, ""}, {-1, ""},
    };
    for (ColourCase const& c : cases) {
        StdoutCapture capture;
        qv::setConsoleColor(static_cast<qv::ConsoleColor>(c.value));
        EXPECT_EQ(capture.text(), c.expected) << c.value;
    }
    StdoutCapture capture;
    qv::resetConsoleColor();
    EXPECT_EQ(capture.text(), "\x1b[0m");
}

// Whether text begins with pattern, where each '#' of pattern stands for one
// decimal digit.
bool startsWithShape(std::string const& text, std::string const& pattern) {
    if (text.size() < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        bool const ok = pattern[i] == '#' ? (text[i] >= '0' && text[i] <= '9') : text[i] == pattern[i];
        if (!ok) return false;
    }
    return true;
}

TEST(LogConsole, TimestampedForms) {
    // The hour is the 12-hour clock without an AM/PM mark.
    std::string const stamp = "[##-##-#### ##:##:##] ";
    struct TsCase {
        std::function<void()> log;
        std::string prefix;
    };
    TsCase const cases[] = {
        {[] { qv::logInfoTs("hi %d", 5); }, kInfo},
        {[] { qv::logWarningTs("hi %d", 5); }, kWarn},
        {[] { qv::logErrorTs("hi %d", 5); }, kError},
        {[] { qv::logCustomTs("hi %d", 5); }, ""},
    };
    for (TsCase const& c : cases) {
        std::string const out = printed(c.log);
        ASSERT_EQ(out.compare(0, c.prefix.size(), c.prefix), 0) << out;
        std::string const rest = out.substr(c.prefix.size());
        ASSERT_TRUE(startsWithShape(rest, stamp)) << out;
        int const hour = std::stoi(rest.substr(12, 2));
        EXPECT_GE(hour, 1);
        EXPECT_LE(hour, 12);
        EXPECT_EQ(rest.substr(stamp.size()), "hi 5\n");
    }
}

// Counts deliveries; it must stay 0, since this process never flushes.
int g_calls = 0;
void countCall(void*, LogType, char const*) { ++g_calls; }

TEST(LogBeforeFlush, SubscribersWaitForTheFlush) {
    int key = 0;
    qv::subscribeLog(&key, &countCall);
    std::string const out = printed([] { qv::logInfo("stored"); });
    // The key is the address of a local variable, so the subscription is removed before the test
    // returns.
    qv::unsubscribeLog(&key);
    EXPECT_EQ(out, kInfo + "stored\n");
    EXPECT_EQ(g_calls, 0);
}

TEST(LogBeforeFlush, LogFileCallsPrintNothing) {
    std::string const out = printed([] {
        qv::openLogFile(qv::String("/nonexistent/dir/qv.log", 0));
        qv::closeLogFile();
    });
    EXPECT_EQ(out, "");
}

TEST(LogBeforeFlush, LinesFromManyThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    std::string const out = printed([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < kPerThread; ++i) qv::logWarning("thread %d message %d", t, i);
            });
        for (std::thread& th : threads) th.join();
    });
    std::set<std::string> seen;
    std::size_t start = 0;
    std::string const tag = "\x1b[93m[WARN]\x1b[0m ";
    while (start < out.size()) {
        std::size_t const end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string const one = out.substr(start, end - start);
        int thread = -1, message = -1, used = 0;
        bool const whole =
            one.compare(0, tag.size(), tag) == 0 &&
            std::sscanf(one.c_str() + tag.size(), "thread %d message %d%n", &thread, &message, &used) == 2 &&
            tag.size() + static_cast<std::size_t>(used) == one.size();
        EXPECT_TRUE(whole) << one;
        seen.insert(one);
        start = end + 1;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

} // namespace
