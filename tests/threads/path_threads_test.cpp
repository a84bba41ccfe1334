// One path read from many threads while copies come and go, and paths
// examined on many threads at once. The shared error record is not asserted
// on here: other threads overwrite it at any moment.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "qv/path.h"

namespace {

// Checks path objects under concurrent use in two ways: one constant path copied and queried by
// eight threads, and fresh paths built against a real directory. The second constructor argument
// separates them: with false the expected file status stays empty, with true it must match the
// disk. Workers only add to an atomic counter, which the main thread checks after joining them.
constexpr int kThreads = 8;
constexpr int kRounds = 2000;

std::string str(qv::String const& s) { return std::string(s.buf(), s.len()); }

TEST(PathThreads, OnePathReadEverywhereWhileCopiesComeAndGo) {
    qv::Path const shared("//srv/shr/d/x.tar.gz", false);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                qv::Path copy = shared;
                qv::Path other("x", false);
                // The target already holds a different path, so this also covers replacing and
                // releasing old contents while other threads copy the same source.
                other = copy;
                // Queries are split between the copy and the assigned path, so both must carry the
                // full state. Only the last suffix counts as the extension: x.tar.gz gives x.tar
                // and .gz, and hasExt matches GZ without the dot and in another case. Nothing was
                // examined, so sizes and times are 0 and exists() is false, yet isFile() is true.
                bool ok = str(copy.input()) == "//srv/shr/d/x.tar.gz" &&
                          str(copy.normalized()) == "/srv/shr/d/x.tar.gz" && copy.canonical().isEmpty() &&
                          str(copy.root()) == "/" && str(copy.server()) == "srv" &&
                          str(copy.share()) == "shr" && copy.components().size() == 4 && !copy.isEmpty() &&
                          copy.isUnc() && !copy.isRoot() && copy.hasRoot() && !copy.statOK() &&
                          copy.size() == 0 && copy.mtime() == 0 && copy.ctime() == 0 && copy.atime() == 0 &&
                          copy.info().code == 0 && !copy.isAbs() && copy.isRel() &&
                          str(copy.toPosix()) == "/srv/shr/d/x.tar.gz" &&
                          str(copy.toWin32()) == "\\srv\\shr\\d\\x.tar.gz" &&
                          str(other.dir()) == "//srv/shr/d" && str(other.file(true)) == "x.tar.gz" &&
                          str(other.file(false)) == "x.tar" && str(other.ext(true)) == ".gz" &&
                          str(other.stripExt()) == "/srv/shr/d/x.tar" && !other.isDir() && other.isFile() &&
                          !other.exists() && other.hasExt("GZ") && other.type() == qv::PathType::Unknown;
                if (!ok) ++wrong;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(PathThreads, ExaminationsOnManyThreads) {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/qv-path-threads-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer, and
    // the directory name is copied only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    std::string const dir = tmpl;
    std::string const file = dir + "/f.txt";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("abc", f);
        // Closing flushes the three bytes before a thread starts; otherwise size() could still be
        // 0.
        std::fclose(f);
    }

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // A quarter of the rounds, 500 per thread, as each one builds three examined paths.
            for (int r = 0; r < kRounds / 4; ++r) {
                qv::Path const f(file.c_str(), true);
                qv::Path const d(dir.c_str(), true);
                qv::Path const m((dir + "/missing").c_str(), true);
                bool ok = f.isFile() && f.size() == 3 && d.isDir() && !m.exists() &&
                          m.canonical().isEmpty() && qv::Path::exists(file.c_str()) && f.dirExists();
                if (!ok) ++wrong;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    // With an error code, a failed cleanup does not throw out of the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
