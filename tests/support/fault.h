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
#include <thread>
#include <type_traits>

namespace qvtest {

// How a child ended.
struct ChildResult {
    bool exited = false;   // returned or called _exit
    int exitCode = -1;     // when exited
    int signal = 0;        // the signal that killed it, or 0
    bool timedOut = false; // killed by us after the time limit

    bool ok() const { return exited && exitCode == 0; }
};

// Runs fn() in a forked child and waits for it. fn returns the exit code (or
// anything convertible to bool: true is 0). A child still running after
// `timeout` is killed and reported as timed out; it is always reaped.
template <class F>
ChildResult runInChild(F&& fn, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    std::fflush(nullptr);
    ChildResult result;
    pid_t const pid = ::fork();
    if (pid < 0) return result;
    if (pid == 0) {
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
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        pid_t const r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return result;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) {
        result.exited = !result.timedOut;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

// Runs fn() in a child whose files may not grow beyond `limit` bytes, with
// SIGXFSZ ignored, so a write past the limit fails with EFBIG (root too).
template <class F>
ChildResult runWithFileSizeLimit(rlim_t limit, F&& fn,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    return runInChild(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl;
            rl.rlim_cur = limit;
            rl.rlim_max = limit;
            if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return 125;
            if constexpr (std::is_same_v<decltype(fn()), bool>) {
                return fn() ? 0 : 1;
            } else {
                return static_cast<int>(fn());
            }
        },
        timeout);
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

// Children of this process that have ended and not been reaped (zombies),
// read from /proc without reaping them.
inline int countZombieChildren() {
    pid_t const self = ::getpid();
    DIR* d = ::opendir("/proc");
    if (!d) return -1;
    int n = 0;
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
        if (std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && ppid == self && state == 'Z') ++n;
    }
    ::closedir(d);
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
