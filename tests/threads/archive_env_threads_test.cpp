// Archives read and written while other threads change the environment:
// libzip converts entry times with the C library's time-zone functions, which
// read TZ from the environment; a change that moves the environment's array
// at that moment must not crash the reader (run under asan and tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "qv/fs.h"
#include "qv/os.h"

namespace {

constexpr int kWriters = 3;
constexpr int kArchiveThreads = 3;
constexpr int kRounds = 60;
constexpr int kNames = 64; // enough new names to make the environment's array grow

std::string nameOf(int t, int i) { return "QV_ARCHIVE_ENV_" + std::to_string(t) + "_" + std::to_string(i); }

TEST(ArchiveEnvThreads, ArchivesWhileTheEnvironmentChanges) {
    char tmpl[] = "/tmp/qv-archive-env-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    std::string const dir = tmpl;
    std::string const input = dir + "/input.txt";
    std::FILE* f = std::fopen(input.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("archive input", f);
    std::fclose(f);
    std::string const shared = dir + "/shared.zip";
    ASSERT_TRUE(qv::fs::writeZip(shared.c_str(), {input.c_str()}));

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriters; ++t) {
        threads.emplace_back([t, &stop] {
            while (!stop) {
                for (int i = 0; i < kNames; ++i) qv::os::setEnv(nameOf(t, i).c_str(), "v", true);
                for (int i = 0; i < kNames; ++i) qv::os::unsetEnv(nameOf(t, i).c_str());
            }
        });
    }
    std::vector<std::thread> archivers;
    for (int t = 0; t < kArchiveThreads; ++t) {
        archivers.emplace_back([t, dir, input, shared, &bad] {
            for (int r = 0; r < kRounds; ++r) {
                std::string const out = dir + "/out" + std::to_string(t) + "-" + std::to_string(r);
                if (qv::fs::readZip(shared.c_str(), out.c_str()).size() != 1) ++bad;
                std::string const own = dir + "/w" + std::to_string(t) + "-" + std::to_string(r) + ".zip";
                if (!qv::fs::writeZip(own.c_str(), {input.c_str()})) ++bad;
            }
        });
    }
    for (std::thread& a : archivers) a.join();
    stop = true;
    for (std::thread& w : threads) w.join();
    EXPECT_EQ(bad.load(), 0);
    for (int t = 0; t < kWriters; ++t)
        for (int i = 0; i < kNames; ++i) qv::os::unsetEnv(nameOf(t, i).c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
