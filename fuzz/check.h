// Shared helpers of the fuzz targets: an invariant check that survives release
// builds, and the byte cursor the targets use to take parameters from the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qv/log.h"

// Aborts with the broken invariant, so libFuzzer and the replay test both see a crash.
#define FUZZ_CHECK(cond)                                                                      \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

namespace fuzz {

// Reads fixed-size parameters from the front of the input; once the input runs
// out every further read gives 0, so any input length is a valid case.
class Cursor {
public:
    Cursor(uint8_t const* data, size_t size) : m_data(data), m_size(size) {}

    template <class T>
    T take() {
        T v{};
        size_t n = sizeof(T) < m_size ? sizeof(T) : m_size;
        if (n) std::memcpy(&v, m_data, n);
        m_data += n;
        m_size -= n;
        return v;
    }

    // The rest of the input as text, cut at its first NUL as a String would cut it.
    std::string restAsText() const {
        char const* p = reinterpret_cast<char const*>(m_data);
        return std::string(p, strnlen(p, m_size));
    }

    uint8_t const* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    uint8_t const* m_data;
    size_t m_size;
};

// The input cut at its first NUL, the text any String built from it holds.
inline std::string asText(uint8_t const* data, size_t size) {
    char const* p = reinterpret_cast<char const*>(data);
    return std::string(p, strnlen(p, size));
}

// Sends stdout to /dev/null once: the log prints every message it keeps.
inline void silenceStdout() {
    static bool done = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)done;
}

// Once per process: stdout to /dev/null and the start-up messages flushed, so
// warnings and errors the input provokes are neither printed nor kept.
inline void quietLog() {
    static bool const once = [] {
        silenceStdout();
        qv::flushStartupMessages();
        return true;
    }();
    (void)once;
}

// The one scratch directory of a target that touches the disk: made under
// TMPDIR (or /tmp) by the first call and removed with everything in it when the
// process exits; enter() makes it the working directory. clear() empties it
// between inputs, keeping the entries named in `keep`.
class Scratch {
public:
    static Scratch& get() {
        static Scratch* const s = new Scratch();
        return *s;
    }

    // For LLVMFuzzerInitialize: turns the relative corpus and artifact paths of
    // the command line into absolute ones, then enters the scratch directory,
    // so the fuzzer still finds its corpus after the change of directory.
    static Scratch& enter(int* argc, char*** argv) {
        static std::vector<std::string> kept; // the rewritten texts live as long as argv
        char cwd[4096];
        FUZZ_CHECK(::getcwd(cwd, sizeof cwd) != nullptr);
        kept.reserve(static_cast<size_t>(*argc));
        for (int i = 1; i < *argc; ++i) {
            std::string a = (*argv)[i];
            std::string prefix;
            if (a.rfind("-artifact_prefix=", 0) == 0 || a.rfind("-exact_artifact_path=", 0) == 0) {
                prefix = a.substr(0, a.find('=') + 1);
                a = a.substr(prefix.size());
            } else if (!a.empty() && a[0] == '-') {
                continue;
            }
            if (a.empty() || a[0] == '/') continue;
            kept.push_back(prefix + cwd + "/" + a);
            (*argv)[i] = &kept.back()[0];
        }
        Scratch& s = get();
        FUZZ_CHECK(::chdir(s.m_dir.c_str()) == 0);
        return s;
    }

    std::string const& dir() const { return m_dir; }

    void clear(std::initializer_list<char const*> keep = {}) {
        DIR* d = ::opendir(m_dir.c_str());
        FUZZ_CHECK(d != nullptr);
        while (dirent* e = ::readdir(d)) {
            std::string const name = e->d_name;
            if (name == "." || name == "..") continue;
            bool kept = false;
            for (char const* k : keep) kept = kept || name == k;
            if (!kept) removeTree(m_dir + "/" + name);
        }
        ::closedir(d);
    }

    static void removeTree(std::string const& path) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            if (DIR* d = ::opendir(path.c_str())) {
                while (dirent* e = ::readdir(d)) {
                    std::string const name = e->d_name;
                    if (name != "." && name != "..") removeTree(path + "/" + name);
                }
                ::closedir(d);
            }
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }

private:
    Scratch() {
        char const* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-fuzz-XXXXXX";
        FUZZ_CHECK(::mkdtemp(&pattern[0]) != nullptr);
        m_dir = pattern;
        std::atexit([] {
            std::string const d = get().m_dir;
            if (::chdir("/") == 0) removeTree(d);
        });
    }

    std::string m_dir;
};

} // namespace fuzz
