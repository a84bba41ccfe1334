// Shared helpers of the File tests: a private temporary directory, whole-file
// bytes, and a forked child for cases that could hang or allocate hugely.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "qv/file.h"
#include "support/fault.h"

namespace qv {
// Readable failures: gtest prints a String as its text.
inline void PrintTo(String const& s, std::ostream* os) { *os << '"' << s.buf() << '"'; }
} // namespace qv

namespace qv::test {

using Mode = File::Mode;
using Format = File::Format;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV_TEST_SANITIZED 1
#endif
#endif

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qv-file-test-XXXXXX";
        char* made = ::mkdtemp(tmpl);
        ASSERT_NE(made, nullptr);
        m_dir = made;
    }
    void TearDown() override {
        std::string const cmd = "rm -rf '" + m_dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string path(char const* name) const { return m_dir + "/" + name; }

    static std::string bytesOf(std::string const& p) {
        std::string out;
        if (FILE* f = std::fopen(p.c_str(), "rb")) {
            char buf[65536];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            std::fclose(f);
        }
        return out;
    }
    static void put(std::string const& p, std::string const& bytes) {
        FILE* f = std::fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    static long long sizeOnDisk(std::string const& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    }

    std::string m_dir;
};

// Runs body in a forked child with an alarm (a hang fails instead of blocking
// the run) and, outside sanitizers, an address-space cap of capMiB. The body
// returns true for success; a throw counts as failure. Returns the child's
// verdict.
inline bool inChild(std::function<bool()> const& body, unsigned seconds = 20, long capMiB = 1024) {
    qvtest::ChildLimits limits;
    limits.alarmSeconds = seconds;
#ifndef QV_TEST_SANITIZED
    limits.addressSpace = static_cast<rlim_t>(capMiB) * 1024 * 1024;
#else
    (void)capMiB;
#endif
    int const status = qvtest::runChildStatus(
        [&body] {
            try {
                return body();
            } catch (...) {
                return false;
            }
        },
        limits);
    return qvtest::describe(status, true).ok();
}

inline std::string le64(unsigned long long v) { return std::string(reinterpret_cast<char const*>(&v), 8); }

} // namespace qv::test
