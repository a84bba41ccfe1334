// Writes that fail part-way, across modules, forced with a file-size limit in
// a forked child (SIGXFSZ ignored, so the write fails with EFBIG, as root
// too); and a data file changed on disk while it is open for reading.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qv/file.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/typed_vectors.h"
#include "support/fault.h"

namespace {

// Runs library calls whose output cannot be completed and checks what they return, what they log
// and what they leave on disk. The parent prepares inputs in a fresh directory without any limit;
// a forked child then makes the limited call and folds its findings into an exit code, since gtest
// failures and log lines recorded in the child would not reach the parent. The last test needs no
// child: it alters a file behind an open reader and compares each value read with the bytes now on
// disk.
std::vector<std::pair<qv::LogType, std::string>> g_lines;
void collect(void*, qv::LogType level, char const* text) { g_lines.emplace_back(level, text); }

// The assertions return from this helper only, so after a failure the calling test goes on. The
// fclose result is checked because buffered bytes may be written only then.
void spit(std::string const& path, std::string const& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(std::fclose(f), 0);
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string slurp(std::string const& path) {
    std::string out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

std::vector<std::string> entries(std::string const& dir) {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string const n = e->d_name;
            if (n != "." && n != "..") out.push_back(n);
        }
        ::closedir(d);
    }
    // readdir promises no order, so sorting makes the list comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// Bytes that deflate hardly shrinks.
std::string noise(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of this generator repeat after few steps, so bits 16 to 23 are used. Seed 1
        // becomes 1103527590, whose first byte is 0xC6.
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

class WriteFailures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qv::flushStartupMessages();
        qv::subscribeLog(&g_lines, collect);
    }
    void SetUp() override {
        // mkdtemp fills in the X characters in place, so this must be a writable array.
        char tmpl[] = "/tmp/qv-writefail-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        qv::logNewLine();
        g_lines.clear();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // The result is a temporary: its c_str() lasts only to the end of the full expression, so
    // paths needed longer are stored first.
    std::string path(char const* name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

TEST_F(WriteFailures, ArchiveLargerThanTheLimitLeavesNothing) {
    spit(path("big.bin"), noise(256 * 1024, 1));
    std::string const archive = path("out.zip");
    qvtest::ChildResult const r = qvtest::runWithFileSizeLimit(64 * 1024, [&] {
        bool const ok = qv::fs::writeZip(archive.c_str(), {path("big.bin").c_str()});
        // Success is the failure here: 2 keeps it apart from 125, which runChildStatus uses when a
        // limit cannot be set.
        return ok ? 2 : 0;
    });
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0) << "writeZip reported success beyond the limit";
    // Neither the archive nor libzip's temporary file beside it stays.
    EXPECT_EQ(entries(m_dir), std::vector<std::string>{"big.bin"});
}

TEST_F(WriteFailures, ExtractionThatDoesNotFitIsRemovedAndTheNextEntryFollows) {
    spit(path("big.bin"), noise(256 * 1024, 2));
    spit(path("small.txt"), "small");
    std::string const archive = path("in.zip");
    ASSERT_TRUE(qv::fs::writeZip(archive.c_str(), {path("big.bin").c_str(), path("small.txt").c_str()}));
    std::string const out = path("o");
    // The limit lies between the two entries: 256 KiB cannot be written, five bytes can. The
    // archive itself may be larger, because the limit does not affect reading.
    qvtest::ChildResult const r = qvtest::runWithFileSizeLimit(200 * 1024, [&] {
        qv::logNewLine();
        g_lines.clear();
        qv::StringVector const got = qv::fs::readZip(archive.c_str(), out.c_str());
        std::string const bad = out + "/res/big.bin";
        // The size test comes first, so g_lines[0] is not touched when nothing was logged.
        bool lineOk = g_lines.size() == 1 && g_lines[0].first == qv::LogType::Error &&
                      g_lines[0].second == "Failed to extract file " + bad + " from archive.";
        bool listOk = got.size() == 1 && std::string(got[0].buf()) == out + "/res/small.txt";
        bool filesOk = access(bad.c_str(), F_OK) != 0 && slurp(out + "/res/small.txt") == "small";
        // Each failed check sets its own bit: 5 means that the log line and the files were wrong
        // but the list was right.
        return (lineOk ? 0 : 1) | (listOk ? 0 : 2) | (filesOk ? 0 : 4);
    });
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0) << "1: log line, 2: result list, 4: files on disk";
}

TEST_F(WriteFailures, DataFileWriteAndCloseReportTheFailure) {
    qv::ds::Rgba8Vector colours;
    for (int i = 0; i < 600000; ++i)
        colours.push_back(qv::math::RgbaT<unsigned char>{{static_cast<unsigned char>(i), 1, 2, 3}});
    std::string const file = path("colours.qv");
    qvtest::ChildResult const r = qvtest::runWithFileSizeLimit(100 * 1024, [&] {
        qv::File f;
        if (!f.open(file.c_str(), qv::File::Mode::Write, qv::File::Format::Binary)) return 8;
        bool const wrote = f.write(static_cast<qv::BufRef>(colours), false);
        bool const closed = f.close();
        // The error text is read after close(), so closing must not wipe it. Exit code 6 would
        // mean that write failed as expected, yet close reported success and no text was left.
        return (wrote ? 1 : 0) | (closed ? 2 : 0) | (f.error().isEmpty() ? 4 : 0);
    });
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0) << "1: write, 2: close reported success; 4: no text; 8: open failed";
}

TEST_F(WriteFailures, FileTruncatedOrGrownWhileOpen) {
    std::string const file = path("changing.qv");
    std::string const original = noise(3 * 1024 * 1024, 3);
    for (bool grow : {false, true}) {
        SCOPED_TRACE(grow ? "grown" : "truncated");
        spit(file, original);
        qv::File f;
        ASSERT_TRUE(f.open(file.c_str(), qv::File::Mode::Read, qv::File::Format::Binary));
        // Change it through another descriptor between open and the reads.
        if (grow) {
            // Opening with "wb" empties and refills the same file, so the reader's descriptor sees
            // the new bytes. The first half equals the original, so old offsets keep their values.
            spit(file, original + original);
        } else {
            ASSERT_EQ(::truncate(file.c_str(), 1000), 0);
        }
        std::string const now = slurp(file);
        unsigned long long got = 0;
        for (int i = 0; i < 10000 && !f.eof(); ++i) {
            std::uint64_t const at = f.pos();
            std::uint32_t v = 0;
            if (!f.read(v)) {
                std::string const e = f.error().buf();
                EXPECT_TRUE(e == "Attempted to read beyond file size." ||
                            e.rfind("Fread failed. Requested ", 0) == 0)
                    << e;
                break;
            }
            // After truncation to 1000 bytes a read at 996 may succeed, but one at 1000 must not.
            ASSERT_LE(at + 4, now.size());
            std::uint32_t expect = 0;
            std::memcpy(&expect, now.data() + at, 4);
            ASSERT_EQ(v, expect) << "at " << at;
            ++got;
        }
        // Skips and a whole-buffer read past the bytes present end too.
        (void)f.seek(static_cast<long long>(original.size() - 16));
        qv::ds::Vector<unsigned char> v;
        (void)f.read(v, qv::Compression::None);
        // Either outcome of the seek and read is accepted; only the size of the result is bounded.
        EXPECT_LE(v.size(), original.size());
        // Grown, the bytes measured at open are all there; truncated, a read
        // may fail at once because the block it fills comes up short.
        if (grow) {
            EXPECT_GT(got, 0u);
        }
        f.close();
    }
}

} // namespace
