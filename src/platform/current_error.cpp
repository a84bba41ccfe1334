// Assumes POSIX: errno, strerror_r, dlerror.
#include "qv/current_error.h"

#include <dlfcn.h>

#include <cerrno>
#include <mutex>

#include "platform/posix.h"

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

// One empty text shared by every cleared field and empty message, so that a
// clear and a clean capture allocate nothing. Never destroyed, like the record.
String const& emptyText() {
    static String const* const s_empty = new String();
    return *s_empty;
}

void store(std::int64_t code, String caller, String message) {
    ErrorRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.info.code = code;
    r.info.caller = caller;
    r.info.message = message;
}

// What get takes from the record, under the lock.
template <class Get>
auto read(Get get) {
    ErrorRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return get(r.info);
}

} // namespace

ErrorInfo currentError() {
    return read([](ErrorInfo const& e) { return e; });
}

std::int64_t currentErrorCode() {
    return read([](ErrorInfo const& e) { return e.code; });
}

String currentErrorMessage() {
    return read([](ErrorInfo const& e) { return e.message; });
}

String currentErrorCaller() {
    return read([](ErrorInfo const& e) { return e.caller; });
}

void setCurrentError(long long code, String caller, String message) {
    store(static_cast<std::int64_t>(code), caller, message.trim(true, true));
}

void captureCurrentError(String caller) {
    int const e = errno; // first, before anything can change it
    char buf[256];
    char const* sys = e != 0 ? impl::errorText(e, buf) : "";
    char const* loader = dlerror();
    bool const noLoader = loader == nullptr || *loader == '\0';
    if (noLoader && *sys == '\0') return store(static_cast<std::int64_t>(e), caller, emptyText());
    String message;
    if (noLoader) {
        message = String(sys, 0);
    } else if (*sys == '\0') {
        message = String(loader, 0);
    } else {
        message = String(sys, 0) + " [" + String(loader, 0) + "]";
    }
    store(static_cast<std::int64_t>(e), caller, message.trim(true, true));
}

void captureCurrentError(String caller, bool callSucceeded) {
    if (!callSucceeded) return captureCurrentError(caller);
    dlerror();
    store(0, caller, emptyText());
}

void clearCurrentError() {
    ErrorRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.info.code = 0;
    r.info.caller = emptyText();
    r.info.message = emptyText();
    dlerror();
    errno = 0;
}

} // namespace qv::os
