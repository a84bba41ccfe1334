// Helpers shared by the log tests: capture of standard output and isolation
// of one scenario in a child process.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace qvtest {

// Redirects file descriptor 1 into a temporary file until text() is called.
// No gtest assertion may run while it captures: gtest prints to stdout too.
class StdoutCapture {
public:
    StdoutCapture() {
        std::fflush(stdout);
        m_saved = ::dup(1);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), 1);
    }
    ~StdoutCapture() { restore(); }
    StdoutCapture(StdoutCapture const&) = delete;
    StdoutCapture& operator=(StdoutCapture const&) = delete;

    // Everything written since construction; ends the capture.
    std::string text() {
        restore();
        std::string out;
        std::rewind(m_file);
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0) out.append(buf, n);
        return out;
    }

private:
    void restore() {
        if (m_saved < 0) return;
        std::fflush(stdout);
        ::dup2(m_saved, 1);
        ::close(m_saved);
        m_saved = -1;
    }

    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

// Runs scenario in a forked child, so what it does to the process-wide log
// (above all the one-way flush) stays there. The child's assertions decide its
// exit code; a child stuck for 30 s (a deadlock) is killed by the alarm.
inline void inChildProcess(std::function<void()> const& scenario) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t const pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        ::alarm(30);
        scenario();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "child ended by signal " << WTERMSIG(status)
                      << (WTERMSIG(status) == SIGALRM ? " (timed out: deadlock?)" : "");
        return;
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's assertions failed (see its output above)";
}

} // namespace qvtest
