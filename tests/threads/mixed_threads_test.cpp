// Everything that shares process-wide state, at once on 8 threads: the
// environment with the error record read in between, examined paths,
// directories made and removed, children started (waited and not), archives
// written and read, and the log, whose subscriber reads the environment and
// examines a path from its callback. Meant for tsan: any report, a lock-order
// inversion included, fails the run. The locks nest as log, then environment,
// then error record.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "qv/current_error.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/os.h"
#include "qv/path.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 40;

std::atomic<int> g_callbacks{0};

void onLog(void*, qv::LogType, char const*) {
    // A subscriber may use the environment and the paths: the log's lock is
    // held here, so these take the environment and error locks inside it.
    (void)qv::os::getEnv("QV_MIXED_SHARED");
    (void)qv::Path("/", true).isDir();
    ++g_callbacks;
}

class MixedThreads : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qv-mixed-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        std::FILE* f = std::fopen((m_dir + "/input.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("archive input", f);
        std::fclose(f);
        qv::flushStartupMessages();
        qv::subscribeLog(this, onLog);
    }
    void TearDown() override {
        qv::unsubscribeLog(this);
        qv::os::unsetEnv("QV_MIXED_SHARED");
        for (int t = 0; t < kThreads; ++t) qv::os::unsetEnv(("QV_MIXED_" + std::to_string(t)).c_str());
        // Children started without waiting are reaped by the next start.
        qv::os::execV("/bin/true", {}, true, {});
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string m_dir;
};

TEST_F(MixedThreads, EverythingAtOnce) {
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    std::string const dir = m_dir;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, dir, &bad] {
            std::string const own = "QV_MIXED_" + std::to_string(t);
            std::string const mine = dir + "/t" + std::to_string(t);
            for (int r = 0; r < kRounds; ++r) {
                std::string const v = std::to_string(r);
                switch ((t + r) % 6) {
                case 0:
                    if (qv::os::setEnv(own.c_str(), v.c_str(), true) != 0) ++bad;
                    (void)qv::os::currentError();
                    if (std::string(qv::os::getEnv(own.c_str()).buf()) != v) ++bad;
                    (void)qv::os::putEnv(("QV_MIXED_SHARED=" + v).c_str());
                    (void)qv::os::currentErrorMessage();
                    // A text without a name logs an error: the log's lock,
                    // then, in the subscriber, the environment's.
                    if (qv::os::putEnv("=no name") != -1) ++bad;
                    (void)qv::os::currentError();
                    (void)qv::os::unsetEnv(own.c_str());
                    break;
                case 1:
                    if (!qv::Path(dir.c_str(), true).isDir()) ++bad;
                    (void)qv::Path((dir + "/missing").c_str(), true).info();
                    break;
                case 2:
                    if (!qv::fs::mkDir((mine + "/a/b").c_str())) ++bad;
                    if (!qv::fs::rmDir((mine + "/a/b").c_str()) || !qv::fs::rmDir((mine + "/a").c_str()))
                        ++bad;
                    break;
                case 3:
                    if (qv::os::execV("/bin/true", {}, (r & 1) != 0, {}) != 0) ++bad;
                    break;
                case 4: {
                    std::string const archive = mine + "-" + v + ".zip";
                    if (!qv::fs::writeZip(archive.c_str(), {(dir + "/input.txt").c_str()})) ++bad;
                    std::string const out = mine + "-out" + v;
                    if (qv::fs::readZip(archive.c_str(), out.c_str()).size() != 1) ++bad;
                    break;
                }
                default:
                    qv::logInfo("thread %d round %d", t, r);
                    qv::logWarning("thread %d warns in round %d", t, r);
                    break;
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(g_callbacks.load(), 0);
}

} // namespace
