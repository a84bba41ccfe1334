// Assumes POSIX: posix_spawn, waitpid.
#include "qv/os.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/os_platform.h"
#include "platform/posix.h"
#include "platform/process_impl.h"
#include "qv/current_error.h"
#include "qv/log.h"
#include "qv/path.h"

namespace qv {
namespace impl {
namespace {

qv::String const& execVCaller() {
    static qv::String const* const s = new qv::String("execV");
    return *s;
}

// The children started without waiting. Its lock is never held while the
// environment or error lock is taken; like them it outlives every other
// static, so a call during exit still works.
struct Children {
    std::mutex mutex;
    std::vector<pid_t> pids;
};

Children& children() {
    static Children* const s_children = new Children();
    return *s_children;
}

// The variables a child inherits, matched on the entry without leading white
// space, ASCII case folded.
char const* const kInherited[] = {
    "COMMAND_MODE=", "HOME=", "LOGNAME=", "PATH=", "PWD=", "SHELL=", "SSH_AUTH_SOCK=", "TMPDIR=", "USER="};

// Whether the entry, trimmed and upper-cased, starts with prefix. Trailing
// white space cannot change a match (every prefix ends in "="), so only the
// leading run is skipped, and without building a copy.
bool admits(char const* entry, char const* prefix) {
    while (qv::String::isWhitespace(*entry)) ++entry;
    for (; *prefix != '\0'; ++entry, ++prefix) {
        if (qv::String::toUpper(*entry) != *prefix) return false;
    }
    return true;
}

bool inherited(char const* entry) {
    for (char const* prefix : kInherited) {
        if (admits(entry, prefix)) return true;
    }
    return false;
}

} // namespace

void trackChild(pid_t pid) {
    Children& c = children();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.pids.push_back(pid);
}

void reapTrackedChildren() {
    ErrnoGuard const keepErrno;
    Children& c = children();
    std::lock_guard<std::mutex> lock(c.mutex);
    std::size_t kept = 0;
    for (pid_t const pid : c.pids) {
        int status = 0;
        pid_t const r = ::waitpid(pid, &status, WNOHANG);
        // 0: still running. The pid, or -1 with ECHILD (SIGCHLD ignored, or
        // reaped by a wildcard wait of the caller's): no longer ours to reap.
        if (r == 0 || (r == -1 && errno == EINTR)) c.pids[kept++] = pid;
    }
    c.pids.resize(kept);
}

} // namespace impl

namespace os {

long long execV(String const& path, StringVector const& args, bool wait, StringVector const&) {
    impl::reapTrackedChildren();

    // The texts stay alive in path, args and the environment copy.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.buf()));
    for (String const& a : args) {
        if (!a.isEmpty()) argv.push_back(const_cast<char*>(a.buf()));
    }
    argv.push_back(nullptr);

    StringVector const all = env();
    std::vector<char*> envp;
    envp.reserve(16);
    for (String const& e : all) {
        if (impl::inherited(e.buf())) envp.push_back(const_cast<char*>(e.buf()));
    }
    envp.push_back(nullptr);

    posix_spawnattr_t attr;
    bool const useAttr = runningOnRosetta() && impl::nativeSpawnAttr(attr);

    // The path is used as given: posix_spawn, not posix_spawnp, so no search
    // of PATH.
    pid_t pid = 0;
    int const rc = impl::recordCall(
        impl::execVCaller(),
        [&] {
            return ::posix_spawn(&pid, path.buf(), nullptr, useAttr ? &attr : nullptr, argv.data(),
                                 envp.data());
        },
        [](int r) { return r == 0; });
    if (useAttr) ::posix_spawnattr_destroy(&attr);

    if (rc != 0) {
        char buf[256];
        logError("Failed to start process: %s (%s)", impl::errorText(rc, buf), currentErrorMessage().buf());
        return rc;
    }
    if (!wait) {
        impl::trackChild(pid);
        return 0;
    }
    int status = 0;
    int e = 0;
    pid_t const r = impl::recordCall(
        impl::execVCaller(),
        [&] {
            pid_t const w = impl::retryEintr([&] { return ::waitpid(pid, &status, 0); });
            e = errno; // the capture allocates and locks
            return w;
        },
        [&](pid_t w) { return w == pid; });
    if (r == pid) return 0;
    if (r == -1 && e == ECHILD) return 0;
    logError("waitpid error for process %d: %s", static_cast<int>(pid), currentErrorMessage().buf());
    return -1;
}

bool runningOnRosetta() { return impl::processTranslated(); }

bool openPath(String const& target, String&) {
    impl::reapTrackedChildren();
    String const text =
        target.contains(String("://")) ? target.replace('\\', '/', false, false) : Path::normalize(target);
    macos_open_url(text.buf());
    return true;
}

void enableAppNap() { macos_enable_app_nap(); }
void disableAppNap() { macos_disable_app_nap(); }

namespace {
bool s_useHighPriority = false;
} // namespace

void enableHighPriority() { s_useHighPriority = true; }
void disableHighPriority() { s_useHighPriority = false; }
bool useHighPriority() { return s_useHighPriority; }

int numProcessorGroups() { return 1; }

int numLogicalProcessors(int) { return static_cast<int>(std::thread::hardware_concurrency()); }

bool shouldSetThreadAffinity(unsigned) { return false; }

void setThreadAffinity(std::thread&, unsigned) {}

} // namespace os
} // namespace qv
