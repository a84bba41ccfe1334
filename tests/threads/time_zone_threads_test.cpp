// The C library's time-zone functions read TZ from the environment: archives
// (libzip converts entry times) and time texts made while other threads change
// the environment; a change that moves the environment's array at that moment
// must not crash the reader (run under asan and tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qv/fs.h"
#include "qv/os.h"
#include "qv/string.h"
#include "qv/sys_time.h"

namespace {

// Runs archive and time-text calls while three writer threads keep adding and removing environment
// variables. EnvironmentChurn owns the writers: they start in its constructor and are stopped and
// joined in its destructor, so its lifetime marks the period of change. Both tests join their own
// workers first, then end the churn, and only then read the failure counter.
constexpr int kWriters = 3;
constexpr int kArchiveThreads = 3;
constexpr int kRounds = 60;
constexpr int kNames = 64; // enough new names to make the environment's array grow

// The thread number keeps the writers' names apart: nameOf(2, 5) is QV_TIME_ZONE_2_5, which no
// other writer touches.
std::string nameOf(int t, int i) { return "QV_TIME_ZONE_" + std::to_string(t) + "_" + std::to_string(i); }

// Threads that set and unset new names until stopped.
class EnvironmentChurn {
public:
    EnvironmentChurn() {
        for (int t = 0; t < kWriters; ++t) {
            m_threads.emplace_back([this, t] {
                // The flag is tested only between full passes, so a writer told to stop still
                // unsets the names it has just set.
                while (!m_stop) {
                    for (int i = 0; i < kNames; ++i) qv::os::setEnv(nameOf(t, i).c_str(), "v", true);
                    for (int i = 0; i < kNames; ++i) qv::os::unsetEnv(nameOf(t, i).c_str());
                }
            });
        }
    }
    ~EnvironmentChurn() {
        // The flag has to be set before joining, or the writers would never return; the joins
        // finish before the members they use are destroyed.
        m_stop = true;
        for (std::thread& w : m_threads) w.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

TEST(TimeZoneThreads, ArchivesWhileTheEnvironmentChanges) {
    char tmpl[] = "/tmp/qv-archive-env-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    std::string const dir = tmpl;
    std::string const input = dir + "/input.txt";
    std::FILE* f = std::fopen(input.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("archive input", f);
    std::fclose(f);
    std::string const shared = dir + "/shared.zip";
    // The assertions that leave the test early come before the churn and the workers start, so no
    // running thread is left behind.
    ASSERT_TRUE(qv::fs::writeZip(shared.c_str(), {input.c_str()}));

    std::atomic<int> bad{0};
    // Built in place because the writers capture this, and held in an optional so that reset() can
    // end the churn before the function returns.
    std::optional<EnvironmentChurn> churn(std::in_place);
    std::vector<std::thread> archivers;
    for (int t = 0; t < kArchiveThreads; ++t) {
        archivers.emplace_back([t, dir, input, shared, &bad] {
            for (int r = 0; r < kRounds; ++r) {
                // Thread and round make each output path unique; only the input and the shared
                // archive are used by several threads, and both are just read.
                std::string const out = dir + "/out" + std::to_string(t) + "-" + std::to_string(r);
                // The shared archive was written from one input, so exactly one entry is expected.
                if (qv::fs::readZip(shared.c_str(), out.c_str()).size() != 1) ++bad;
                std::string const own = dir + "/w" + std::to_string(t) + "-" + std::to_string(r) + ".zip";
                if (!qv::fs::writeZip(own.c_str(), {input.c_str()})) ++bad;
            }
        });
    }
    for (std::thread& a : archivers) a.join();
    churn.reset();
    EXPECT_EQ(bad.load(), 0);
    for (int t = 0; t < kWriters; ++t)
        for (int i = 0; i < kNames; ++i) qv::os::unsetEnv(nameOf(t, i).c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(TimeZoneThreads, TimeTextsWhileTheEnvironmentChanges) {
    std::atomic<int> bad{0};
    {
        // Declared before the readers in an inner scope, so the environment changes until they are
        // joined and has settled when the scope ends.
        EnvironmentChurn churn;
        std::vector<std::thread> readers;
        for (int t = 0; t < kArchiveThreads; ++t) {
            readers.emplace_back([&bad] {
                for (int r = 0; r < 20 * kRounds; ++r) {
                    // The argument runs from 31536000 to 31537199 over 1200 rounds. Only an empty
                    // text counts as a failure, so the result does not depend on the machine's
                    // time zone.
                    if (qv::String::formatTime(86400ULL * 365 + static_cast<unsigned long long>(r)).isEmpty())
                        ++bad;
                    if (qv::sys::Time::year() < 1970) ++bad;
                }
            });
        }
        for (std::thread& r : readers) r.join();
    }
    EXPECT_EQ(bad.load(), 0);
    for (int t = 0; t < kWriters; ++t)
        for (int i = 0; i < kNames; ++i) qv::os::unsetEnv(nameOf(t, i).c_str());
}

} // namespace
