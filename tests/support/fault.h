// Fault-injection helpers shared by the tests: run code in a forked child,
// make writes fail with a file-size limit, make private device nodes, and
// count descriptors and unreaped children. POSIX (Linux for the /proc counts).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace qvtest {

// Limits for a forked child. A zero alarm means none; RLIM_INFINITY leaves a
// resource as it is.
struct ChildLimits {
    unsigned alarmSeconds = 0;           // SIGALRM ends a child that hangs
    rlim_t fileSize = RLIM_INFINITY;     // RLIMIT_FSIZE
    rlim_t addressSpace = RLIM_INFINITY; // RLIMIT_AS
    bool noCore = false;                 // RLIMIT_CORE 0
    bool ignoreSigxfsz = false;          // writes past fileSize fail with EFBIG instead of killing
};

// Runs fn() in a forked child under the limits and returns its wait status, or
// -1 when no child could be made. fn returns the exit code (bool: true is 0).
// The child is always reaped; 125 means a limit could not be set.
template <class F>
int runChildStatus(F&& fn, ChildLimits const& limits) {
    std::fflush(nullptr);
    pid_t const pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        auto limit = [](int resource, rlim_t value) {
            if (value == RLIM_INFINITY) return true;
            struct rlimit const rl = {value, value};
            return ::setrlimit(resource, &rl) == 0;
        };
        if (!limit(RLIMIT_FSIZE, limits.fileSize) || !limit(RLIMIT_AS, limits.addressSpace) ||
            !limit(RLIMIT_CORE, limits.noCore ? 0 : RLIM_INFINITY))
            ::_exit(125);
        if (limits.ignoreSigxfsz) ::signal(SIGXFSZ, SIG_IGN);
        if (limits.alarmSeconds) ::alarm(limits.alarmSeconds);
        int code = 0;
        if constexpr (std::is_same_v<decltype(fn()), bool>) {
            code = fn() ? 0 : 1;
        } else if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
        } else {
            code = static_cast<int>(fn());
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// How a child ended.
struct ChildResult {
    bool exited = false;   // returned or called _exit
    int exitCode = -1;     // when exited
    int signal = 0;        // the signal that ended it, or 0
    bool timedOut = false; // ended by the time limit

    bool ok() const { return exited && exitCode == 0; }
};

inline ChildResult describe(int status, bool alarmed) {
    ChildResult r;
    if (status == -1) return r;
    if (WIFEXITED(status)) {
        r.exited = true;
        r.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.signal = WTERMSIG(status);
        r.timedOut = alarmed && r.signal == SIGALRM;
    }
    return r;
}

// Runs fn() in a forked child and waits for it; a child still running after
// `timeout` (whole seconds, at least one) is ended by SIGALRM and reported as
// timed out.
template <class F>
ChildResult runInChild(F&& fn, std::chrono::seconds timeout = std::chrono::seconds(60)) {
    ChildLimits limits;
    limits.alarmSeconds = static_cast<unsigned>(timeout.count() > 0 ? timeout.count() : 1);
    return describe(runChildStatus(fn, limits), true);
}

// Runs fn() in a child whose files may not grow beyond `limit` bytes, with
// SIGXFSZ ignored, so a write past the limit fails with EFBIG (root too).
template <class F>
ChildResult runWithFileSizeLimit(rlim_t limit, F&& fn,
                                 std::chrono::seconds timeout = std::chrono::seconds(60)) {
    ChildLimits limits;
    limits.alarmSeconds = static_cast<unsigned>(timeout.count() > 0 ? timeout.count() : 1);
    limits.fileSize = limit;
    limits.ignoreSigxfsz = true;
    return describe(runChildStatus(fn, limits), true);
}

// Makes a character device node `path` with the given numbers (1, 7 is the
// full device) inside a test's own directory. False where mknod is refused
// (a container without the capability): the caller skips.
inline bool makeCharDevice(std::string const& path, unsigned major = 1, unsigned minor = 7) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

// Entries of /proc/self/fd, less the one the listing itself opens.
inline int countOpenFds() {
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return -1;
    int n = 0;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] != '.') ++n;
    }
    ::closedir(d);
    return n - 1;
}

struct Child {
    pid_t pid;
    char state; // 'Z' for a zombie
};

// This process's children, read from /proc/<pid>/stat without reaping any.
inline std::vector<Child> childrenOfThisProcess() {
    std::vector<Child> out;
    pid_t const self = ::getpid();
    DIR* d = ::opendir("/proc");
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        long const pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        std::string const statPath = std::string("/proc/") + e->d_name + "/stat";
        FILE* f = std::fopen(statPath.c_str(), "r");
        if (!f) continue;
        char buf[512];
        size_t const len = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[len] = 0;
        // "pid (comm) state ppid ...": comm may hold blanks and parentheses.
        char const* close = std::strrchr(buf, ')');
        if (!close) continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && ppid == self)
            out.push_back({static_cast<pid_t>(pid), state});
    }
    ::closedir(d);
    return out;
}

// Children of this process that have ended and not been reaped (zombies).
inline int countZombieChildren() {
    int n = 0;
    for (Child const& c : childrenOfThisProcess()) n += c.state == 'Z';
    return n;
}

// Puts a regular file where a directory is expected, so that creating
// anything below `path` fails with ENOTDIR, as root too.
inline bool putFileInTheWay(std::string const& path) {
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

} // namespace qvtest
