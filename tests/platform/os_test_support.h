// Helpers shared by the environment, library and process tests: a private
// temporary directory, log lines through a subscriber, the record sentinel,
// and this process's children as /proc shows them.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qv/current_error.h"
#include "qv/log.h"
#include "support/fault.h"

namespace qvtest {

inline std::string str(qv::String const& s) { return std::string(s.buf(), s.len()); }

// A mkdtemp directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char const* base = std::getenv("TMPDIR");
        std::string t = std::string(base && *base ? base : "/tmp") + "/qv-os-test-XXXXXX";
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) != nullptr) m_path = buf.data();
    }
    ~TempDir() {
        if (!m_path.empty()) ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    std::string const& path() const { return m_path; }
    std::string file(std::string const& name) const { return m_path + "/" + name; }

private:
    static int removeEntry(char const* p, struct stat const*, int, struct FTW*) { return ::remove(p); }
    std::string m_path;
};

inline bool writeFile(std::string const& path, std::string const& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

inline std::string readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Log lines delivered to a subscriber, with the repeat filter reset.
class LogLines {
public:
    struct Line {
        qv::LogType type;
        std::string text;
    };
    LogLines() {
        qv::flushStartupMessages();
        qv::logNewLine();
        qv::subscribeLog(this, collect);
    }
    ~LogLines() { qv::unsubscribeLog(this); }
    LogLines(LogLines const&) = delete;
    LogLines& operator=(LogLines const&) = delete;
    std::vector<Line> const& lines() const { return m_lines; }
    void clear() {
        m_lines.clear();
        qv::logNewLine();
    }

private:
    static void collect(void* key, qv::LogType type, char const* text) {
        static_cast<LogLines*>(key)->m_lines.push_back({type, text});
    }
    std::vector<Line> m_lines;
};

inline void setSentinel() { qv::os::setCurrentError(777, qv::String("sentinel"), qv::String("kept")); }

inline void expectSentinel() {
    qv::os::ErrorInfo const e = qv::os::currentError();
    EXPECT_EQ(e.code, 777);
    EXPECT_EQ(str(e.caller), "sentinel");
    EXPECT_EQ(str(e.message), "kept");
}

inline void expectRecord(long long code, char const* caller, std::string const& message) {
    qv::os::ErrorInfo const e = qv::os::currentError();
    EXPECT_EQ(e.code, code);
    EXPECT_EQ(str(e.caller), caller);
    EXPECT_EQ(str(e.message), message);
}

using qvtest::Child;
using qvtest::childrenOfThisProcess;

inline std::size_t zombieCount() { return static_cast<std::size_t>(qvtest::countZombieChildren()); }

// Waits (up to about 20 s) until pred() holds; returns whether it did.
template <class Pred>
bool eventually(Pred pred) {
    for (int i = 0; i < 2000; ++i) {
        if (pred()) return true;
        ::usleep(10000);
    }
    return pred();
}

} // namespace qvtest
