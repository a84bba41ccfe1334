// printf into a buffer, the one formatting path of String::formatv and
// StringIO::formatv (never installed). A text that fits the stack buffer takes
// one pass; a longer one is formatted again into a malloc'd block of its
// exact size. A negative length from vsnprintf (an encoding error, a width
// beyond INT_MAX) or a failed allocation gives an empty text, not an exception.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qv::impl {

class FormattedText {
public:
    FormattedText(char const* fmt, std::va_list args) noexcept {
        if (!fmt || !*fmt) return;
        std::va_list measure;
        va_copy(measure, args);
        int const n = std::vsnprintf(m_local, sizeof m_local, fmt, measure);
        va_end(measure);
        if (n <= 0) return;
        if (static_cast<std::size_t>(n) < sizeof m_local) {
            m_size = static_cast<std::uint64_t>(n);
            return;
        }
        m_heap = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
        if (!m_heap) return;
        std::va_list fill;
        va_copy(fill, args);
        std::vsnprintf(m_heap, static_cast<std::size_t>(n) + 1, fmt, fill);
        va_end(fill);
        m_heap[n] = '\0';
        m_size = static_cast<std::uint64_t>(n);
    }
    ~FormattedText() { std::free(m_heap); }
    FormattedText(FormattedText const&) = delete;
    FormattedText& operator=(FormattedText const&) = delete;

    // vsnprintf's length; 0 for an empty text or a failure. A "%c" of 0 puts a
    // NUL inside, where the text ends for both callers.
    std::uint64_t size() const { return m_size; }
    // The text, NUL-terminated at size().
    char const* data() const { return m_heap ? m_heap : m_local; }
    // The malloc'd block when the text did not fit the stack, else null; the
    // caller owns it afterwards.
    char* releaseHeap() {
        char* p = m_heap;
        m_heap = nullptr;
        return p;
    }

private:
    char m_local[256];
    char* m_heap = nullptr;
    std::uint64_t m_size = 0;
};

} // namespace qv::impl
