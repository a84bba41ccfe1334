/*
 * Runs os::execV on real child programs and checks the returned number, the current error record,
 * the log lines, and the arguments and environment the child received. The fixture points TMPDIR
 * at a fresh directory; runProbe starts the probe child, waits for it and parses the file it left
 * there. The error record, the environment and the list of children belong to the whole process,
 * so SetUp plants a sentinel record and TearDown restores TMPDIR and reaps. The closing case
 * checks switches and processor queries without the fixture.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/os_test_support.h"
#include "platform/process_impl.h"
#include "qv/current_error.h"
#include "qv/os.h"

extern char** environ;

namespace os = qv::os;
using qvtest::expectRecord;
using qvtest::expectSentinel;
using qvtest::setSentinel;
using qvtest::splitNul;
using qvtest::str;
using qvtest::strings;

namespace {

// The variables this test sets; removed after each case.
char const* const kOdd[] = {" path", "home", "\tUser", "PATHX", "LD_LIBRARY_PATH", "QV_SECRET_TOKEN"};

// What the probe child saw.
struct ChildView {
    std::vector<std::string> argv;
    std::vector<std::string> env;
};

class Process : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        char const* t = std::getenv("TMPDIR");
        m_hadTmp = t != nullptr;
        // Copied, because the setenv below may invalidate the pointer from getenv.
        m_tmp = t ? t : "";
        // TMPDIR reaches the child: the probe writes there.
        ::setenv("TMPDIR", m_dir.path().c_str(), 1);
        setSentinel();
    }
    void TearDown() override {
        for (char const* v : kOdd) ::unsetenv(v);
        if (m_hadTmp)
            ::setenv("TMPDIR", m_tmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        // Every child of the library is reaped before the next case.
        EXPECT_TRUE(qvtest::eventually([] {
            // Polled, since a child started without waiting may still be running on the first try.
            qv::impl::reapTrackedChildren();
            return qvtest::childrenOfThisProcess().empty();
        }));
    }
    // The output file holds NUL-separated entries: the argument count, the arguments, "--", then
    // the environment. The old file is unlinked first, so a second run in one case cannot read the
    // first run's output, and the start waits so that the file is finished when read. No argument
    // may be "--" itself, or the split falls too early.
    ChildView runProbe(qv::StringVector const& args, qv::StringVector const& fourth = qv::StringVector()) {
        ::unlink(out().c_str());
        EXPECT_EQ(os::execV(qv::String(QV_TEST_PROBE_CHILD), args, true, fourth), 0);
        std::vector<std::string> const all = splitNul(qvtest::readFile(out()));
        ChildView v;
        std::size_t i = 1;
        for (; i < all.size() && all[i] != "--"; ++i) v.argv.push_back(all[i]);
        for (++i; i < all.size(); ++i) v.env.push_back(all[i]);
        EXPECT_FALSE(all.empty());
        if (!all.empty()) {
            // For -N, an empty string, -f and k, the path and three arguments remain, so the first
            // entry is 4.
            EXPECT_EQ(all[0], std::to_string(v.argv.size()));
        }
        return v;
    }
    std::string out() const { return m_dir.file("probe-child.out"); }

    qvtest::TempDir m_dir;
    qvtest::LogLines m_log;
    std::string m_tmp;
    bool m_hadTmp = false;
};

// The path comes first and empty strings are dropped, while blanks, quotes and shell characters
// arrive unchanged inside one argument, which shows that no shell stands in between.
TEST_F(Process, PathFirstAndEmptyArgumentsSkipped) {
    struct Row {
        qv::StringVector args;
        std::vector<std::string> argv;
    };
    std::string const probe = QV_TEST_PROBE_CHILD;
    Row const rows[] = {
        {strings({"-N", "", "-f", "k"}), {probe, "-N", "-f", "k"}},
        {strings({"", ""}), {probe}},
        {strings({}), {probe}},
        {strings({" a b ", "'q' \"d\" $(x) ;|&", "-"}), {probe, " a b ", "'q' \"d\" $(x) ;|&", "-"}},
    };
    for (Row const& r : rows) {
        ChildView const v = runProbe(r.args);
        EXPECT_EQ(v.argv, r.argv);
    }
    expectRecord(0, "execV", "");
    EXPECT_TRUE(m_log.lines().empty());
}

// The nine names, matched after leading white space in any ASCII case.
bool admittedByName(std::string entry) {
    std::size_t const s = entry.find_first_not_of(" \t\r\n");
    entry = s == std::string::npos ? "" : entry.substr(s);
    // The value is upper-cased too, which changes nothing, since just the prefix is compared. The
    // cast keeps bytes above 127 from reaching toupper as negative numbers, which is undefined.
    for (char& c : entry) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The "=" makes it a whole-name match: "\tUser=tabbed" becomes "USER=TABBED" and passes, while
    // "PATHX=1" does not begin with "PATH=".
    for (char const* name : {"COMMAND_MODE=", "HOME=", "LOGNAME=", "PATH=", "PWD=", "SHELL=",
                             "SSH_AUTH_SOCK=", "TMPDIR=", "USER="}) {
        if (entry.rfind(name, 0) == 0) return true;
    }
    return false;
}

TEST_F(Process, OnlyTheNineVariablesReachTheChild) {
    ::setenv(" path", "/odd path", 1);
    ::setenv("home", "/lower/home", 1);
    ::setenv("\tUser", "tabbed", 1);
    ::setenv("PATHX", "1", 1);
    ::setenv("LD_LIBRARY_PATH", "/inject", 1);
    ::setenv("QV_SECRET_TOKEN", "s3cret", 1);
    std::vector<std::string> expected;
    for (char** e = environ; *e != nullptr; ++e) {
        if (admittedByName(*e)) expected.push_back(*e);
    }
    ChildView const v = runProbe(qv::StringVector());
    EXPECT_EQ(v.env, expected); // the parent's order, the entries' own bytes
    auto has = [&](std::string const& e) { return std::find(v.env.begin(), v.env.end(), e) != v.env.end(); };
    EXPECT_TRUE(has(" path=/odd path"));
    EXPECT_TRUE(has("home=/lower/home"));
    EXPECT_TRUE(has("\tUser=tabbed"));
    EXPECT_TRUE(has("TMPDIR=" + m_dir.path()));
    for (std::string const& e : v.env) {
        EXPECT_NE(e.rfind("PATHX=", 0), 0u);
        EXPECT_NE(e.rfind("LD_LIBRARY_PATH=", 0), 0u);
        EXPECT_EQ(e.find("s3cret"), std::string::npos);
    }
    // The fourth argument is never read.
    ChildView const withFourth = runProbe(qv::StringVector(), strings({"QV_FOURTH=1", "garbage"}));
    EXPECT_EQ(withFourth.env, v.env);
    EXPECT_EQ(withFourth.argv, v.argv);
}

// A start that fails returns the errno value itself, and that number also goes into the record.
// "sh" has no slash and is taken relative to the working directory, which must hold no such file.
TEST_F(Process, StartFailuresGiveTheErrorNumberAndTheLine) {
    struct Row {
        std::string path;
        int rc;
    };
    Row const rows[] = {
        {m_dir.file("missing"), ENOENT}, {m_dir.path(), EACCES}, {"sh", ENOENT}, // no search of PATH
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.path);
        m_log.clear();
        setSentinel();
        EXPECT_EQ(os::execV(qv::String(r.path.c_str()), strings({"-c", "exit 0"}), true, qv::StringVector()),
                  r.rc);
        std::string const text = std::strerror(r.rc);
        expectRecord(r.rc, "execV", text);
        ASSERT_EQ(m_log.lines().size(), 1u);
        EXPECT_EQ(m_log.lines()[0].type, qv::LogType::Error);
        EXPECT_EQ(m_log.lines()[0].text, "Failed to start process: " + text + " (" + text + ")");
    }
}

// The scripts end with status 0, with status 3 and by a signal; the result tells that the child
// was started and waited for, not how it ended.
TEST_F(Process, AnEndedChildGivesZeroWhateverItsStatus) {
    for (char const* script : {"exit 0", "exit 3", "kill -9 $$"}) {
        SCOPED_TRACE(script);
        setSentinel();
        // A stale errno must not leak into the record of a successful call.
        errno = EINVAL;
        EXPECT_EQ(os::execV(qv::String("/bin/sh"), strings({"-c", script}), true, qv::StringVector()), 0);
        expectRecord(0, "execV", "");
    }
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(Process, NoWaitStartReturnsZero) {
    ::unlink(out().c_str());
    EXPECT_EQ(os::execV(qv::String(QV_TEST_PROBE_CHILD), strings({"x"}), false, qv::StringVector()), 0);
    expectRecord(0, "execV", "");
    EXPECT_TRUE(qvtest::eventually([&] { return !qvtest::readFile(out()).empty(); }));
}

volatile sig_atomic_t g_alarms = 0;
// A plain array filled before the timer starts, so that the handler needs no allocation.
char g_goFile[4096];

void onAlarm(int) {
    // The first alarm creates the go file with open and close, which are async-signal-safe; later
    // alarms are just counted.
    if (g_alarms++ == 0) {
        int const fd = ::open(g_goFile, O_WRONLY | O_CREAT, 0600);
        if (fd >= 0) ::close(fd);
    }
}

TEST_F(Process, AnInterruptedWaitIsRepeated) {
    std::string const go = m_dir.file("go");
    ASSERT_LT(go.size(), sizeof g_goFile);
    std::strcpy(g_goFile, go.c_str());
    g_alarms = 0;
    struct sigaction sa {
    }, old{};
    sa.sa_handler = onAlarm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: waitpid fails with EINTR
    ASSERT_EQ(::sigaction(SIGALRM, &sa, &old), 0);
    // First alarm after 20 ms, then one every 20 ms; the child's last sleep of 0.1 s leaves time
    // for about five more during the wait.
    itimerval const every{{0, 20000}, {0, 20000}};
    itimerval const off{{0, 0}, {0, 0}};
    ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);
    // The child ends only once the parent has taken a signal, and signals
    // keep coming while it waits.
    std::string const script = "while [ ! -e '" + go + "' ]; do sleep 0.05; done; sleep 0.1";
    long long const r =
        os::execV(qv::String("/bin/sh"), strings({"-c", script.c_str()}), true, qv::StringVector());
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &old, nullptr);
    EXPECT_EQ(r, 0);
    EXPECT_GT(g_alarms, 1);
    expectRecord(0, "execV", "");
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(Process, AChildReapedElsewhereCountsAsEnded) {
    struct sigaction ignore {
    }, old{};
    // With SIGCHLD ignored the kernel discards ended children itself, so waitpid finds none and
    // fails with ECHILD. execV still returns 0 and logs nothing, but the record keeps ECHILD.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &old), 0);
    long long const r = os::execV(qv::String("/bin/true"), qv::StringVector(), true, qv::StringVector());
    os::ErrorInfo const e = os::currentError();
    ::sigaction(SIGCHLD, &old, nullptr);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(e.code, ECHILD);
    EXPECT_EQ(str(e.caller), "execV");
    EXPECT_EQ(str(e.message), std::strerror(ECHILD));
    EXPECT_TRUE(m_log.lines().empty());
}

// The library may collect just the children it started. A wait for any child would take this one
// and its status 7, and the waitpid below would fail with ECHILD.
TEST_F(Process, TheCallersOwnChildKeepsItsStatus) {
    pid_t const mine = ::fork();
    ASSERT_GE(mine, 0);
    if (mine == 0) ::_exit(7);
    // Already a zombie before the starts below, so that each of them could reap it by mistake.
    ASSERT_TRUE(qvtest::eventually([&] {
        for (qvtest::Child const& c : qvtest::childrenOfThisProcess())
            if (c.pid == mine && c.state == 'Z') return true;
        return false;
    }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(os::execV(qv::String("/bin/true"), qv::StringVector(), false, qv::StringVector()), 0);
    }
    EXPECT_EQ(os::execV(qv::String("/bin/true"), qv::StringVector(), true, qv::StringVector()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(mine, &status, 0), mine);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(Switches, FlagsAndCounts) {
    qvtest::setSentinel();
    os::enableAppNap();
    os::disableAppNap();
    expectSentinel();
    EXPECT_FALSE(os::useHighPriority());
    os::enableHighPriority();
    EXPECT_TRUE(os::useHighPriority());
    // A flag, not a count: one disable undoes two enables.
    os::enableHighPriority();
    EXPECT_TRUE(os::useHighPriority());
    os::disableHighPriority();
    EXPECT_FALSE(os::useHighPriority());

    EXPECT_EQ(os::numProcessorGroups(), 1);
    int const hw = static_cast<int>(std::thread::hardware_concurrency());
    // The group number makes no difference, even when negative or beyond the one group.
    for (int group : {0, 1, -1, 64}) EXPECT_EQ(os::numLogicalProcessors(group), hw);
    for (unsigned n : {0u, 1u, 2u, 1000u, UINT_MAX}) EXPECT_FALSE(os::shouldSetThreadAffinity(n));
    std::thread t([] {});
    os::setThreadAffinity(t, 0);
    EXPECT_TRUE(t.joinable());
    t.join();
}

} // namespace
