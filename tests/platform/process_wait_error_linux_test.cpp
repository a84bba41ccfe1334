// A wait that fails for a reason other than EINTR or ECHILD. Such a failure
// cannot be provoked from outside, so this program puts its own waitpid in
// front of the C library's: it lets the library start the child and fails the
// blocking wait once.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/os_test_support.h"
#include "qv/current_error.h"
#include "qv/os.h"

namespace {

bool g_failNextWait = false; // the next blocking wait fails once with g_waitErrno
int g_waitErrno = EINVAL;
pid_t g_failedPid = 0;

using WaitPid = pid_t (*)(pid_t, int*, int);

WaitPid realWaitPid() {
    static WaitPid const real = reinterpret_cast<WaitPid>(::dlsym(RTLD_NEXT, "waitpid"));
    return real;
}

} // namespace

extern "C" pid_t waitpid(pid_t pid, int* status, int options) {
    if (g_failNextWait && options == 0) {
        g_failNextWait = false;
        g_failedPid = pid;
        errno = g_waitErrno;
        return -1;
    }
    return realWaitPid()(pid, status, options);
}

namespace {

TEST(ProcessWaitError, AFailedWaitLogsAndGivesMinusOne) {
    ASSERT_NE(realWaitPid(), nullptr);
    qvtest::LogLines log;
    qvtest::setSentinel();
    g_failNextWait = true;
    g_waitErrno = EINVAL;
    g_failedPid = 0;
    long long const r = qv::os::execV(qv::String("/bin/true"), qv::StringVector(), true, qv::StringVector());
    g_failNextWait = false;
    ASSERT_GT(g_failedPid, 0);
    int status = 0;
    EXPECT_EQ(realWaitPid()(g_failedPid, &status, 0), g_failedPid); // leave no child behind

    EXPECT_EQ(r, -1);
    std::string const text = std::strerror(EINVAL);
    qvtest::expectRecord(EINVAL, "execV", text);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, qv::LogType::Error);
    EXPECT_EQ(log.lines()[0].text, "waitpid error for process " + std::to_string(g_failedPid) + ": " + text);
}

// A wait interrupted by a signal is waited again: the child is reaped, nothing
// is logged, and the record is the successful wait's.
TEST(ProcessWaitError, AnInterruptedWaitIsRetried) {
    ASSERT_NE(realWaitPid(), nullptr);
    qvtest::LogLines log;
    qvtest::setSentinel();
    g_failNextWait = true;
    g_waitErrno = EINTR;
    g_failedPid = 0;
    long long const r = qv::os::execV(qv::String("/bin/true"), qv::StringVector(), true, qv::StringVector());
    g_failNextWait = false;
    g_waitErrno = EINVAL;
    ASSERT_GT(g_failedPid, 0);
    int status = 0;
    errno = 0;
    EXPECT_EQ(realWaitPid()(g_failedPid, &status, WNOHANG), -1); // already reaped
    EXPECT_EQ(errno, ECHILD);

    EXPECT_EQ(r, 0);
    qvtest::expectRecord(0, "execV", "");
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
