// Assumes POSIX: errno, strerror_r, dlerror.
#include "qv/current_error.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace qv::os {
namespace {

struct ErrorRecord {
    std::mutex mutex;
    ErrorInfo info;
};

// Built on first use and never destroyed: code running in other statics'
// destructors at exit may still bracket calls.
ErrorRecord& record() {
    static ErrorRecord* const s_currentErrorInfo = new ErrorRecord();
    return *s_currentErrorInfo;
}

bool isTrimmed(char c) { return String::isWhitespace(c); }

// The bytes of [p, p + n) without white space at either end.
String trimmedText(char const* p, std::size_t n) {
    std::size_t b = 0;
    while (b < n && isTrimmed(p[b])) ++b;
    while (n > b && isTrimmed(p[n - 1])) --n;
    return n > b ? String(p + b, n - b) : String();
}

String trimmed(String const& s) {
    std::size_t const n = s.len();
    if (n == 0 || (!isTrimmed(s.buf()[0]) && !isTrimmed(s.buf()[n - 1]))) return s;
    return trimmedText(s.buf(), n);
}

// strerror_r comes in two shapes (XSI returns int, GNU returns the text);
// these pick the text out of either.
[[maybe_unused]] char const* errorText(int rc, char const* buf) { return rc == 0 ? buf : ""; }
[[maybe_unused]] char const* errorText(char const* text, char const*) { return text ? text : ""; }

void store(std::int64_t code, String caller, String message) {
    ErrorRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.info.code = code;
    r.info.caller = caller;
    r.info.message = message;
}

} // namespace

ErrorInfo currentError() {
    ErrorRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.info;
}

std::int64_t currentErrorCode() {
    ErrorRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.info.code;
}

String currentErrorMessage() {
    ErrorRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.info.message;
}

String currentErrorCaller() {
    ErrorRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.info.caller;
}

void setCurrentError(long long code, String caller, String message) {
    store(static_cast<std::int64_t>(code), caller, trimmed(message));
}

void captureCurrentError(String caller) {
    int const e = errno; // first, before anything can change it
    char buf[256];
    buf[0] = '\0';
    // strerror's own buffer is shared between threads; the reentrant form is not.
    char const* sys = e != 0 ? errorText(strerror_r(e, buf, sizeof buf), buf) : "";
    char const* loader = dlerror();
    String message;
    if (loader == nullptr || *loader == '\0') {
        message = String(sys, 0);
    } else if (*sys == '\0') {
        message = String(loader, 0);
    } else {
        message = String(sys, 0) + " [" + String(loader, 0) + "]";
    }
    store(static_cast<std::int64_t>(e), caller, trimmed(message));
}

void captureCurrentError(String caller, bool callSucceeded) {
    if (!callSucceeded) return captureCurrentError(caller);
    dlerror();
    store(0, caller, String());
}

void clearCurrentError() {
    ErrorRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.info.code = 0;
    r.info.caller = String();
    r.info.message = String();
    dlerror();
    errno = 0;
}

} // namespace qv::os
