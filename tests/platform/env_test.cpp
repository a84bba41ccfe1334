/*
 * Exercises the environment functions of qv::os and the host-name lookup against the C library's
 * view of the same state. Each test starts with its own variables unset, an empty log capture and
 * a sentinel error record. A test then makes one call, reads the variable back with plain getenv
 * and checks which function, if any, wrote the record. The order matters, because a recording read
 * made in between would replace the record under test. Log lines arrive through a subscription
 * that lasts for the whole suite.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/env_impl.h"
#include "qv/current_error.h"
#include "qv/log.h"
#include "qv/os.h"

extern char** environ;

namespace os = qv::os;

namespace {

std::string str(qv::String const& s) { return std::string(s.buf(), s.len()); }

// The tests' own variable names, removed before and after each case.
char const* const kVars[] = {"QV_ENV_TEST_A", "QV_ENV_TEST_B", "QV_ENV_TEST_C"};

struct Logged {
    qv::LogType type;
    std::string text;
};
// Shared by the whole suite; its address also serves as the key for subscribing and unsubscribing.
std::vector<Logged> g_logged;

void collect(void*, qv::LogType type, char const* text) { g_logged.push_back({type, text}); }

class Env : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Flushed before the subscription starts, so what the flush sends out does not land in
        // g_logged.
        qv::flushStartupMessages();
        qv::subscribeLog(&g_logged, collect);
    }
    static void TearDownTestSuite() { qv::unsubscribeLog(&g_logged); }
    void SetUp() override {
        for (char const* v : kVars) ::unsetenv(v);
        // Has to come before the clear, so that anything it makes the log emit is dropped with the
        // rest.
        qv::logNewLine();
        g_logged.clear();
        sentinel();
    }
    void TearDown() override {
        for (char const* v : kVars) ::unsetenv(v);
    }
    // The code 777 and the caller "sentinel" match no record a tested call writes, so finding them
    // afterwards means the call left the record alone.
    static void sentinel() { os::setCurrentError(777, qv::String("sentinel"), qv::String("kept")); }
    static void expectSentinel() {
        os::ErrorInfo const e = os::currentError();
        EXPECT_EQ(e.code, 777);
        EXPECT_EQ(str(e.caller), "sentinel");
    }
    static void expectRecord(long long code, char const* caller) {
        os::ErrorInfo const e = os::currentError();
        EXPECT_EQ(e.code, code);
        EXPECT_EQ(str(e.caller), caller);
        // A success must carry an empty message. For other codes the text is not compared, since
        // the system's wording differs between C libraries.
        if (code == 0) {
            EXPECT_EQ(str(e.message), "");
        }
    }
    // Goes past os::getEnv, which would write a record of its own and hide the one a test is about
    // to check.
    static char const* raw(char const* name) { return std::getenv(name); }
};

// A text pointer never lands in the bool of setEnv or execV.
template <class T, class = void>
struct SetEnvTakes : std::false_type {};
// Chosen only when the call compiles with a T in that place; otherwise substitution fails quietly
// and the primary template answers false.
template <class T>
struct SetEnvTakes<T, std::void_t<decltype(os::setEnv(qv::String(), qv::String(), std::declval<T>()))>>
    : std::true_type {};
template <class T, class = void>
struct ExecVTakes : std::false_type {};
template <class T>
struct ExecVTakes<T, std::void_t<decltype(os::execV(qv::String(), qv::StringVector(), std::declval<T>(),
                                                    qv::StringVector()))>> : std::true_type {};
// The bool half shows that the trait can be true at all, so the false for a text pointer is not
// caused by some other error in the expression. A plain bool parameter would accept the pointer
// through the implicit conversion.
static_assert(SetEnvTakes<bool>::value && !SetEnvTakes<char const*>::value, "setEnv(name, value, \"x\")");
static_assert(ExecVTakes<bool>::value && !ExecVTakes<char const*>::value, "execV(path, args, \"x\", ...)");

TEST_F(Env, GetEnvReadsAndRecords) {
    ::setenv("QV_ENV_TEST_A", "a=b c", 1);
    EXPECT_EQ(str(os::getEnv(qv::String("QV_ENV_TEST_A"))), "a=b c");
    expectRecord(0, "getEnv");
    sentinel();
    EXPECT_EQ(str(os::getEnv(qv::String("QV_ENV_TEST_B"))), "");
    expectRecord(0, "getEnv");
    sentinel();
    // An empty name returns before anything is recorded, so the sentinel set just above survives.
    EXPECT_EQ(str(os::getEnv(qv::String())), "");
    expectSentinel();
}

TEST_F(Env, SetEnvRows) {
    struct Row {
        char const* before; // null: unset
        char const* value;
        bool overwrite;
        long long result;
        char const* after; // null: unset
        char const* caller;
    };
    Row const rows[] = {
        {nullptr, "v", true, 0, "v", "setEnv"},
        {nullptr, "v", false, 0, "v", "setEnv"},
        {"old", "new", true, 0, "new", "setEnv"},
        {"old", "new", false, 0, "old", "getEnv"}, // kept: the record is the read's
        {"", "new", false, 0, "new", "setEnv"},    // "" counts as not set
        {"old", "", true, 0, nullptr, "setEnv"},   // an empty value removes
        {"old", "", false, 0, "old", "getEnv"},
        {nullptr, "", true, 0, nullptr, "setEnv"}, // removing nothing succeeds
        {nullptr, "x=y", true, 0, "x=y", "setEnv"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::string(r.before ? r.before : "(unset)") + " <- " + r.value);
        if (r.before)
            ::setenv("QV_ENV_TEST_A", r.before, 1);
        else
            ::unsetenv("QV_ENV_TEST_A");
        sentinel();
        // Without overwrite the variable is read first. For "old" and "new" that read finds a
        // text, 0 is returned and "getEnv" stays as the caller; for a variable that is empty or
        // unset the write follows and records "setEnv".
        EXPECT_EQ(os::setEnv(qv::String("QV_ENV_TEST_A"), qv::String(r.value), r.overwrite), r.result);
        char const* now = raw("QV_ENV_TEST_A");
        if (r.after) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, r.after);
        } else {
            // getenv gives null only for an unset variable, so this tells a removal from a stored
            // empty text.
            EXPECT_EQ(now, nullptr);
        }
        expectRecord(0, r.caller);
    }
}

TEST_F(Env, SetEnvFailures) {
    EXPECT_EQ(os::setEnv(qv::String(), qv::String("v"), true), -1);
    expectSentinel();
    // A name with "=" is refused by the system: -1 and its error recorded.
    EXPECT_EQ(os::setEnv(qv::String("QV_ENV=X"), qv::String("v"), true), -1);
    expectRecord(EINVAL, "setEnv");
    EXPECT_EQ(os::unsetEnv(qv::String("QV_ENV=X")), -1);
    // unsetEnv reports its failures under the caller "setEnv", just as its successes do.
    expectRecord(EINVAL, "setEnv");
    EXPECT_EQ(os::unsetEnv(qv::String()), -1);
}

TEST_F(Env, SuccessAfterStaleErrnoRecordsZero) {
    // A failing call leaves errno set; the next success must not inherit it.
    errno = ENOENT;
    EXPECT_EQ(os::setEnv(qv::String("QV_ENV_TEST_A"), qv::String("v"), true), 0);
    expectRecord(0, "setEnv");
    errno = ENOENT;
    EXPECT_EQ(os::unsetEnv(qv::String("QV_ENV_TEST_A")), 0);
    expectRecord(0, "setEnv");
}

TEST_F(Env, PutEnvRows) {
    struct Row {
        char const* before;
        char const* text;
        long long result;
        char const* var;
        char const* after;
    };
    // In the second row the first "=" is at index 13, right after the name, so the value is
    // "a=b=c". The last row's single space is not empty and is therefore stored, not taken as a
    // removal.
    Row const rows[] = {
        {nullptr, "QV_ENV_TEST_A=1", 0, "QV_ENV_TEST_A", "1"},
        {nullptr, "QV_ENV_TEST_A=a=b=c", 0, "QV_ENV_TEST_A", "a=b=c"}, // only the first "=" splits
        {"old", "QV_ENV_TEST_A=", 0, "QV_ENV_TEST_A", nullptr},        // "name=" removes
        {"old", "QV_ENV_TEST_A= ", 0, "QV_ENV_TEST_A", " "},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.text);
        if (r.before)
            ::setenv(r.var, r.before, 1);
        else
            ::unsetenv(r.var);
        EXPECT_EQ(os::putEnv(qv::String(r.text)), r.result);
        char const* now = raw(r.var);
        if (r.after) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, r.after);
        } else {
            EXPECT_EQ(now, nullptr);
        }
    }
    EXPECT_TRUE(g_logged.empty());
}

TEST_F(Env, PutEnvWithoutNameLogsOnlyTheLength) {
    struct Row {
        char const* text;
        char const* line;
    };
    // A text counts as nameless when it has no "=" or starts with one. The lengths cover the whole
    // text: "=token-SECRET" is 1 + 5 + 1 + 6 = 13.
    Row const rows[] = {
        {"=token-SECRET", "Expected 'name=value' input for putEnv, got a text of length 13."},
        {"TOKEN:abcSECRET", "Expected 'name=value' input for putEnv, got a text of length 15."},
        {"", "Expected 'name=value' input for putEnv, got a text of length 0."},
        {"==", "Expected 'name=value' input for putEnv, got a text of length 2."},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.text);
        qv::logNewLine();
        g_logged.clear();
        sentinel();
        EXPECT_EQ(os::putEnv(qv::String(r.text)), -1);
        expectSentinel();
        ASSERT_EQ(g_logged.size(), 1u);
        EXPECT_EQ(g_logged[0].type, qv::LogType::Error);
        EXPECT_EQ(g_logged[0].text, r.line);
        // The rejected text may hold a credential, so no part of it may reach the log.
        EXPECT_EQ(g_logged[0].text.find("SECRET"), std::string::npos);
    }
}

TEST_F(Env, PathAccessors) {
    char const* saved = raw("PATH");
    // Copied before setPath, because changing a variable can invalidate the pointer getenv
    // returned. Afterwards saved is only tested for null.
    std::string const old = saved ? saved : "";
    EXPECT_EQ(str(os::getPath()), old);
    EXPECT_EQ(os::setPath(qv::String("/qv/a:/qv/b")), 0);
    EXPECT_STREQ(raw("PATH"), "/qv/a:/qv/b");
    // setPath records under "setEnv". The check comes before the next getPath, which is a call to
    // the layer again.
    expectRecord(0, "setEnv");
    EXPECT_EQ(str(os::getPath()), "/qv/a:/qv/b");
    if (saved)
        ::setenv("PATH", old.c_str(), 1);
    else
        ::unsetenv("PATH");
}

TEST_F(Env, EnvMatchesEnvironInOrderAndNumber) {
    ::setenv("QV_ENV_TEST_A", "x", 1);
    ::setenv("QV_ENV_TEST_B", "", 1);
    qv::StringVector const all = os::env();
    std::size_t n = 0;
    for (char** p = environ; *p != nullptr; ++p, ++n) {
        // Stops the test before all[n] could run past the end; the size check after the loop
        // catches surplus entries.
        ASSERT_LT(n, all.size());
        EXPECT_EQ(str(all[n]), *p);
    }
    EXPECT_EQ(all.size(), n);
    // A variable with an empty value is still listed, as its name and a bare "=".
    EXPECT_TRUE(all.contains(qv::String("QV_ENV_TEST_B=")));
    expectSentinel();
}

TEST_F(Env, UnrecordedReadLeavesTheRecord) {
    ::setenv("QV_ENV_TEST_C", "c", 1);
    EXPECT_EQ(str(qv::impl::readEnvUnrecorded("QV_ENV_TEST_C")), "c");
    EXPECT_EQ(str(qv::impl::readEnvUnrecorded("QV_ENV_TEST_B")), "");
    EXPECT_EQ(str(qv::impl::readEnvUnrecorded("")), "");
    expectSentinel();
}

TEST_F(Env, MachineNameIsTheHostName) {
    char buf[256] = {};
    // One byte is held back from the zeroed buffer, so the text is terminated even if the name is
    // cut.
    ASSERT_EQ(::gethostname(buf, sizeof buf - 1), 0);
    EXPECT_EQ(str(os::machineName()), buf);
    expectSentinel();
}

// A legal name of the maximum length (64 bytes on Linux), set in a child of
// its own host-name namespace so the machine's name is never touched.
TEST_F(Env, MachineNameOfMaximumLength) {
    long const limit = ::sysconf(_SC_HOST_NAME_MAX);
    // sysconf returns -1 when it has no fixed limit, and 64 is used then.
    std::string const name(static_cast<std::size_t>(limit > 0 ? limit : 64), 'h');
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t const pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        // Stays 's' when the child may not create the namespace or set the name, which often needs
        // privileges; the parent then skips the test.
        char status = 's'; // skipped
        if (::unshare(CLONE_NEWUTS) == 0 && ::sethostname(name.data(), name.size()) == 0) {
            status = str(os::machineName()) == name ? 'y' : 'n';
        }
        // The child reports one byte through the pipe and leaves with _exit, so it runs no test
        // teardown and does not flush output buffers copied from the parent.
        if (::write(fds[1], &status, 1) != 1) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    char status = 0;
    // The parent has closed its own write end by now. Otherwise a child that died without writing
    // would leave this read waiting forever instead of returning 0.
    ssize_t const got = ::read(fds[0], &status, 1);
    ::close(fds[0]);
    int ws = 0;
    // The child is reaped before its answer is judged, so neither a skip nor a failed check below
    // leaves a zombie behind.
    ASSERT_EQ(::waitpid(pid, &ws, 0), pid);
    ASSERT_EQ(got, 1);
    if (status == 's') GTEST_SKIP() << "no private host-name namespace here";
    EXPECT_EQ(status, 'y');
}

} // namespace
