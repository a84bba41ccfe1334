// Helpers shared by the environment, library and process tests: a private
// temporary directory, log lines through a subscriber, the record sentinel,
// and this process's children as /proc shows them.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "qv/current_error.h"
#include "qv/log.h"
#include "qv/string_vector.h"
#include "support/fault.h"
#include "support/temp_dir.h"

namespace qvtest {

inline std::string str(qv::String const& s) { return std::string(s.buf(), s.len()); }

inline qv::StringVector strings(std::initializer_list<std::string> list) {
    qv::StringVector v;
    for (std::string const& s : list) v.push_back(qv::String(s.c_str()));
    return v;
}

// The NUL-terminated pieces of bytes (a trailing piece without its NUL is
// dropped).
inline std::vector<std::string> splitNul(std::string const& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            out.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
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
