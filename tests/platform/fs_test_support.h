// Helpers shared by the file-system tests: a fresh temporary directory per
// case, the log lines captured through one subscriber, and small file tools
// that go around the library.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qv/current_error.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/path.h"
#include "support/fault.h"

namespace qvtest {

using qv::String;

inline std::string str(String const& s) { return std::string(s.buf(), s.len()); }
inline String S(std::string const& s) { return String(s.c_str(), s.size()); }

struct Line {
    qv::LogType level;
    std::string text;
    bool operator==(Line const& o) const { return level == o.level && text == o.text; }
};
inline std::ostream& operator<<(std::ostream& os, Line const& l) {
    return os << "{" << static_cast<int>(l.level) << ", \"" << l.text << "\"}";
}

inline std::vector<Line> g_lines;
inline void collect(void*, qv::LogType level, char const* text) { g_lines.push_back({level, text}); }
inline int g_key;

inline Line warning(std::string t) { return {qv::LogType::Warning, std::move(t)}; }
inline Line error(std::string t) { return {qv::LogType::Error, std::move(t)}; }

inline void writeFile(std::string const& path, std::string const& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// The bytes of a regular file, or "<missing>" / "<not a file>".
inline std::string readFile(std::string const& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return "<missing>";
    if (!S_ISREG(st.st_mode)) return "<not a file>";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool isLink(std::string const& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

inline bool isDirectory(std::string const& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in a directory, sorted, without "." and "..".
inline std::vector<std::string> names(std::string const& dir) {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") out.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline std::vector<std::string> sorted(qv::StringVector const& v) {
    std::vector<std::string> out;
    for (String const& s : v) out.push_back(str(s));
    std::sort(out.begin(), out.end());
    return out;
}

inline void removeTree(std::string const& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        for (std::string const& n : names(path)) removeTree(path + "/" + n);
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// Runs f() in a forked child and returns its wait status. The alarm ends the
// child after `seconds`, and a file it writes may not grow past maxBytes
// (SIGXFSZ ends it then, without a core file): a call that would block or
// write forever fails the case instead of hanging the run or filling the disk.
template <class F>
int runBounded(F f, unsigned seconds, rlim_t maxBytes) {
    qvtest::ChildLimits limits;
    limits.alarmSeconds = seconds;
    limits.fileSize = maxBytes;
    limits.noCore = true;
    return qvtest::runChildStatus(f, limits);
}

inline std::string describeStatus(int status) {
    if (status == -1) return "no child";
    if (WIFSIGNALED(status)) return std::string("ended by ") + ::strsignal(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

// Restores the working directory on scope exit.
class CwdGuard {
public:
    CwdGuard() {
        char buf[4096];
        m_saved = ::getcwd(buf, sizeof buf) ? buf : "/";
    }
    ~CwdGuard() { (void)::chdir(m_saved.c_str()); }
    CwdGuard(CwdGuard const&) = delete;
    CwdGuard& operator=(CwdGuard const&) = delete;

private:
    std::string m_saved;
};

// A suite whose log lines land in g_lines: the startup messages flushed and
// one subscriber for the whole suite; fresh() clears the lines and the repeat
// filter.
class LogCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qv::flushStartupMessages();
        qv::subscribeLog(&g_key, collect);
    }
    static void TearDownTestSuite() { qv::unsubscribeLog(&g_key); }

    void fresh() {
        qv::logNewLine();
        g_lines.clear();
    }
};

class FsTest : public LogCaptureTest {
protected:
    void SetUp() override {
        char const* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qv-fs-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        // The canonical form, so results compare with what realpath gives.
        char* real = ::realpath(tmpl.c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        T = real;
        std::free(real);
        fresh();
    }
    void TearDown() override { removeTree(T); }

    void setSentinel() { qv::os::setCurrentError(77, "sentinel", "untouched"); }
    void expectSentinel(std::string const& what) {
        qv::os::ErrorInfo const e = qv::os::currentError();
        EXPECT_EQ(e.code, 77) << what;
        EXPECT_EQ(str(e.caller), "sentinel") << what;
    }
    void expectRecord(long long code, std::string const& caller) {
        qv::os::ErrorInfo const e = qv::os::currentError();
        EXPECT_EQ(e.code, code);
        EXPECT_EQ(str(e.caller), caller);
        EXPECT_EQ(str(e.message), code == 0 ? "" : std::strerror(static_cast<int>(code)));
    }

    std::string T;
};

} // namespace qvtest
