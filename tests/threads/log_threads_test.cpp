// Eight threads logging while subscribers come and go, one of them logging
// from its own callback: every message reaches the subscriber that stays, and
// nothing deadlocks (CTest's timeout catches a hang).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qv/log.h"

namespace {

constexpr int kThreads = 8;
constexpr int kMessages = 2000;

std::atomic<long> g_delivered{0};
std::atomic<long> g_reentered{0};
std::atomic<long> g_visits{0};

void stays(void*, qv::LogType, char const* text) {
    if (std::strncmp(text, "worker ", 7) == 0) ++g_delivered;
}

// Log calls made while delivering go to the console instead of locking again.
void logsFromCallback(void*, qv::LogType, char const*) {
    ++g_reentered;
    qv::logWarning("%s", "logged while delivering");
}

void visits(void*, qv::LogType, char const*) { ++g_visits; }

// Console lines go to /dev/null while the threads run.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

TEST(LogThreads, LoggingWhileSubscribersComeAndGo) {
    QuietStdout quiet;
    int stayKey = 0, reentrantKey = 0;
    int comingKeys[4] = {};
    qv::subscribeLog(&stayKey, stays);
    qv::flushStartupMessages();

    std::atomic<bool> done{false};
    std::thread churn([&] {
        for (int r = 0; !done; ++r) {
            int* key = &comingKeys[r % 4];
            qv::subscribeLog(key, visits);
            if (r % 3 == 0) qv::subscribeLog(&reentrantKey, logsFromCallback);
            std::this_thread::yield();
            qv::unsubscribeLog(key);
            if (r % 3 == 2) qv::unsubscribeLog(&reentrantKey);
        }
    });

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < kMessages; ++i) {
                switch (i % 4) {
                case 0: qv::logInfo("worker %d message %d", t, i); break;
                case 1: qv::logWarning("worker %d message %d", t, i); break;
                case 2: qv::logError("worker %d message %d", t, i); break;
                default: qv::logCustom("worker %d message %d", t, i); break;
                }
            }
        });
    }
    for (auto& w : workers) w.join();
    done = true;
    churn.join();

    qv::subscribeLog(&reentrantKey, logsFromCallback);
    qv::logInfo("%s", "one more, delivered while the re-entrant subscriber is in");
    qv::unsubscribeLog(&reentrantKey);
    qv::unsubscribeLog(&stayKey);

    // Every worker message is distinct, so none is dropped as a repeat.
    EXPECT_EQ(g_delivered.load(), long(kThreads) * kMessages);
    EXPECT_GE(g_reentered.load(), 1);
}

} // namespace
