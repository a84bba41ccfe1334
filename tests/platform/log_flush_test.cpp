// The log around and after the one-way flush of the start-up messages. Every
// scenario runs in a forked child, so each starts unflushed and none sees
// another's stored messages; this process itself never logs.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/log_test_support.h"
#include "qv/log.h"

using qv::LogType;
using qvtest::inChildProcess;
using qvtest::StdoutCapture;

namespace {

// The reset comes before the space, so only the tag is coloured.
std::string const kInfo = "\x1b[96m[INFO]\x1b[0m ";
std::string const kWarn = "\x1b[93m[WARN]\x1b[0m ";

// One delivery as a callback saw it. The text is copied into a std::string, so the record does not
// depend on how long the callback's pointer stays valid.
struct Received {
    void* key;
    LogType type;
    std::string text;
    // Lets whole vectors be compared, so a missing, extra or reordered delivery fails a single
    // check.
    bool operator==(Received const& o) const { return key == o.key && type == o.type && text == o.text; }
};

// Has no lock: collect is used only in scenarios that log from one thread. Each forked child fills
// its own copy, so it starts empty in every scenario.
std::vector<Received> g_received;

void collect(void* key, LogType type, char const* text) { g_received.push_back({key, type, text}); }

// Only the addresses of these two are used, as subscriber keys; the values are never read.
int g_keyA = 0;
int g_keyB = 0;

// Picks out one subscriber's deliveries, so a check does not depend on which of two subscribers is
// called first.
std::vector<Received> receivedBy(void* key) {
    std::vector<Received> out;
    for (Received const& r : g_received)
        if (r.key == key) out.push_back(r);
    return out;
}

TEST(LogFlush, HandsStartupMessagesOverOnceInOrder) {
    inChildProcess([] {
        std::string printedBefore;
        {
            StdoutCapture capture;
            qv::logInfo("a");
            qv::logWarning("b");
            qv::logCustom("c");
            qv::logInfo("c");                             // a repeat: neither printed nor stored
            qv::logMessage(LogType::Error, qv::String()); // empty: neither printed nor stored
            qv::logMessage(static_cast<LogType>(7), qv::String("high", 0)); // stored, not printed
            printedBefore = capture.text();
        }
        EXPECT_EQ(printedBefore, kInfo + "a\n" + kWarn + "b\n" + "c\n");
        qv::subscribeLog(&g_keyA, &collect);
        std::string printedByFlush;
        {
            StdoutCapture capture;
            qv::flushStartupMessages();
            qv::flushStartupMessages();
            printedByFlush = capture.text();
        }
        EXPECT_EQ(printedByFlush, "");
        std::vector<Received> const expected = {{&g_keyA, LogType::Info, "a"},
                                                {&g_keyA, LogType::Warning, "b"},
                                                {&g_keyA, LogType::Custom, "c"},
                                                {&g_keyA, static_cast<LogType>(7), "high"}};
        EXPECT_EQ(g_received, expected);
    });
}

TEST(LogFlush, WithoutSubscribersDropsStoredMessages) {
    inChildProcess([] {
        qv::logInfo("early");
        qv::flushStartupMessages();
        qv::subscribeLog(&g_keyA, &collect);
        // The first flush ran with nobody subscribed and used up "early", so this one has nothing
        // left to hand over.
        qv::flushStartupMessages();
        EXPECT_TRUE(g_received.empty());
        qv::logInfo("late");
        std::vector<Received> const expected = {{&g_keyA, LogType::Info, "late"}};
        EXPECT_EQ(g_received, expected);
    });
}

TEST(LogFlush, SubscribersReceiveInsteadOfConsole) {
    inChildProcess([] {
        // Nothing is stored yet; the flush only moves the log into the phase where subscribers get
        // messages directly.
        qv::flushStartupMessages();
        qv::subscribeLog(&g_keyA, &collect);
        qv::subscribeLog(&g_keyB, &collect);
        std::string out;
        {
            StdoutCapture capture;
            // The new line itself is not delivered: the four records counted below are m1 and m2,
            // once for each key.
            qv::logNewLine();
            qv::logInfo("m1");
            qv::logError("m2");
            // The repeat filter applies before delivery too, so each subscriber gets m2 once.
            qv::logError("m2");
            out = capture.text();
        }
        EXPECT_EQ(out, "");
        std::vector<Received> const forA = {{&g_keyA, LogType::Info, "m1"}, {&g_keyA, LogType::Error, "m2"}};
        std::vector<Received> const forB = {{&g_keyB, LogType::Info, "m1"}, {&g_keyB, LogType::Error, "m2"}};
        EXPECT_EQ(receivedBy(&g_keyA), forA);
        EXPECT_EQ(receivedBy(&g_keyB), forB);
        EXPECT_EQ(g_received.size(), 4u);

        qv::unsubscribeLog(&g_keyA);
        qv::unsubscribeLog(&g_keyB);
        qv::unsubscribeLog(&g_keyB); // absent: nothing changes
        {
            StdoutCapture capture;
            qv::logInfo("m3");
            out = capture.text();
        }
        // With the last subscriber gone, messages go back to the console.
        EXPECT_EQ(out, kInfo + "m3\n");
        EXPECT_EQ(g_received.size(), 4u);
    });
}

int g_otherCalls = 0;
// Only counts; a single call would show that the first callback was still subscribed after being
// replaced.
void other(void*, LogType, char const*) { ++g_otherCalls; }

TEST(LogFlush, SubscribingTwiceKeepsTheSecondCallback) {
    inChildProcess([] {
        qv::flushStartupMessages();
        qv::subscribeLog(&g_keyA, &other);
        qv::subscribeLog(&g_keyA, &collect);
        qv::logNewLine();
        qv::logInfo("once");
        EXPECT_EQ(g_otherCalls, 0);
        std::vector<Received> const expected = {{&g_keyA, LogType::Info, "once"}};
        EXPECT_EQ(g_received, expected);
    });
}

TEST(LogFlush, NullCallbackUnsubscribes) {
    inChildProcess([] {
        qv::flushStartupMessages();
        qv::subscribeLog(&g_keyA, &collect);
        qv::subscribeLog(&g_keyA, nullptr);
        // This key was never subscribed, so the null must not create an entry for it either.
        qv::subscribeLog(&g_keyB, nullptr);
        std::string out;
        {
            StdoutCapture capture;
            qv::logNewLine();
            qv::logInfo("nobody listens");
            out = capture.text();
        }
        // A stored null would count as a subscriber: nothing printed, or a
        // call through null.
        EXPECT_EQ(out, kInfo + "nobody listens\n");
        EXPECT_TRUE(g_received.empty());
    });
}

// Throws on the first call only. The flag is set before the throw, so any later call returns
// quietly.
void throwOnce(void*, LogType, char const*) {
    static bool thrown = false;
    if (!thrown) {
        thrown = true;
        throw std::runtime_error("subscriber failed");
    }
}

TEST(LogFlush, ThrowingCallbackNeverCausesRedelivery) {
    inChildProcess([] {
        qv::logInfo("first");
        qv::logInfo("second");
        qv::subscribeLog(&g_keyB, &throwOnce);
        // The exception leaves the flush with two messages stored. Both count as handed over from
        // then on, so the later flush must not give either of them to the new subscriber.
        EXPECT_THROW(qv::flushStartupMessages(), std::runtime_error);
        qv::unsubscribeLog(&g_keyB);
        qv::subscribeLog(&g_keyA, &collect);
        qv::flushStartupMessages();
        EXPECT_TRUE(g_received.empty());
        // The lock was released on the way out: logging still works.
        qv::logInfo("third");
        std::vector<Received> const expected = {{&g_keyA, LogType::Info, "third"}};
        EXPECT_EQ(g_received, expected);
    });
}

// Logs from inside a delivery. The nested warning is printed and not delivered, so the callback is
// not entered again for its own echo.
void logFromCallback(void* key, LogType type, char const* text) {
    collect(key, type, text);
    qv::logWarning("echo of %s", text);
}

TEST(LogReentry, CallbackThatLogsPrintsInsteadOfDeadlocking) {
    inChildProcess([] {
        qv::logInfo("startup");
        qv::subscribeLog(&g_keyA, &logFromCallback);
        std::string out;
        {
            StdoutCapture capture;
            qv::flushStartupMessages(); // the callback logs during the flush
            qv::logInfo("live");        // and during ordinary delivery
            out = capture.text();
        }
        EXPECT_EQ(out, kWarn + "echo of startup\n" + kWarn + "echo of live\n");
        std::vector<Received> const expected = {{&g_keyA, LogType::Info, "startup"},
                                                {&g_keyA, LogType::Info, "live"}};
        EXPECT_EQ(g_received, expected);
    });
}

// Removes both keys during a delivery, one through unsubscribeLog and the other through a null
// callback, so both ways of leaving are tried from inside a callback.
void unsubscribeSelf(void* key, LogType type, char const* text) {
    collect(key, type, text);
    qv::unsubscribeLog(&g_keyA);
    qv::subscribeLog(&g_keyB, nullptr);
}

TEST(LogReentry, CallbackMayUnsubscribe) {
    inChildProcess([] {
        qv::flushStartupMessages();
        qv::subscribeLog(&g_keyA, &unsubscribeSelf);
        qv::subscribeLog(&g_keyB, &unsubscribeSelf);
        std::string out;
        {
            StdoutCapture capture;
            qv::logNewLine();
            // Two subscribers are present here, but the first one called removes both. The next
            // message finds nobody and goes to the console.
            qv::logInfo("last delivered");
            qv::logInfo("printed");
            out = capture.text();
        }
        // Whichever callback runs first removes the other's key: one call.
        EXPECT_EQ(g_received.size(), 1u);
        EXPECT_EQ(out, kInfo + "printed\n");
    });
}

// Atomic because the callback may run on any of the eight logging threads. Relaxed order is
// enough, since the total is read only after they are joined.
std::atomic<int> g_threadedCalls{0};
void countThreaded(void*, LogType, char const*) { g_threadedCalls.fetch_add(1, std::memory_order_relaxed); }

TEST(LogFlush, ManyThreadsDeliverEveryMessage) {
    inChildProcess([] {
        qv::flushStartupMessages();
        qv::subscribeLog(&g_keyA, &countThreaded);
        constexpr int kThreads = 8;
        constexpr int kPerThread = 500;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                // The thread and message numbers make each text different, so the repeat filter
                // cannot drop one and the total must be 8 * 500 = 4000.
                for (int i = 0; i < kPerThread; ++i) qv::logInfo("thread %d message %d", t, i);
            });
        for (std::thread& th : threads) th.join();
        EXPECT_EQ(g_threadedCalls.load(), kThreads * kPerThread);
    });
}

} // namespace
