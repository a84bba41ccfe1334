// Shared helpers of the fuzz targets: an invariant check that survives release
// builds, and the byte cursor the targets use to take parameters from the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

} // namespace fuzz
