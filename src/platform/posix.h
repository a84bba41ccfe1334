// Private helpers shared by the POSIX platform modules: system calls retried
// after EINTR, the bracket that records a call's outcome in the current-error
// record, and strerror's text for an error number.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include "qv/current_error.h"
#include "qv/string.h"

namespace qv::impl {

// Calls f() again while it fails with EINTR. `failed` is the call's failure
// value (-1 for most system calls). errno after the return is the call's own.
template <class F, class R = decltype(std::declval<F&>()())>
R retryEintr(F&& f, R failed = R(-1)) {
    R r;
    do {
        r = f();
    } while (r == failed && errno == EINTR);
    return r;
}

// Clears the record, runs f(), then captures under `caller`. A call whose own
// result says it succeeded (succeeded(result) is true) records {0, caller, ""}
// whatever errno holds afterwards.
template <class F, class Ok>
auto recordCall(qv::String const& caller, F&& f, Ok&& succeeded) {
    os::clearCurrentError();
    auto r = f();
    os::captureCurrentError(caller, static_cast<bool>(succeeded(r)));
    return r;
}

namespace detail {
// strerror_r comes in two shapes (XSI returns int, GNU returns the text);
// these pick the text out of either. The XSI form fails with EINVAL for a code
// it does not know but still writes strerror's "Unknown error: N" text, which
// is what the record wants.
inline char const* errorText(int, char const* buf) { return buf; }
inline char const* errorText(char const* text, char const*) { return text ? text : ""; }
} // namespace detail

// strerror's text for code, written into buf when the system needs room for it.
// strerror's own buffer is shared between threads; the reentrant form is not.
template <std::size_t N>
char const* errorText(int code, char (&buf)[N]) {
    buf[0] = '\0';
    return detail::errorText(::strerror_r(code, buf, N), buf);
}

// Saves errno and puts it back on scope exit, for calls whose errno must not
// reach the record (polls, clean-up after a failure).
class ErrnoGuard {
public:
    ErrnoGuard() : m_saved(errno) {}
    ~ErrnoGuard() { errno = m_saved; }
    ErrnoGuard(ErrnoGuard const&) = delete;
    ErrnoGuard& operator=(ErrnoGuard const&) = delete;

private:
    int m_saved;
};

// Owns a file descriptor and closes it on scope exit, keeping errno, so a
// failure's errno survives the clean-up. close() closes early and says whether
// the close succeeded (a failed close can mean lost data).
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ErrnoGuard keep;
            ::close(m_fd);
        }
    }
    Fd(Fd const&) = delete;
    Fd& operator=(Fd const&) = delete;
    int get() const { return m_fd; }
    bool close() {
        int const fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

} // namespace qv::impl
