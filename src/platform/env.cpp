// Assumes POSIX: environ, getenv/setenv/unsetenv, gethostname, sysconf.
#include "qv/os.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/env_impl.h"
#include "platform/posix.h"
#include "qv/current_error.h"
#include "qv/log.h"

extern char** environ;

namespace qv {
namespace impl {
namespace {

// A mutex whose destructor never runs: the union's own destructor leaves the
// member alone, and the constexpr constructor makes it constant-initialised,
// so no static initialisation order or exit order can reach it unbuilt or gone.
union EnvMutex {
    constexpr EnvMutex() : mutex() {}
    ~EnvMutex() {}
    std::mutex mutex;
};

EnvMutex s_envMutex;

// Caller texts built once: a getEnv then allocates only the value's body.
qv::String const& getEnvCaller() {
    static qv::String const* const s = new qv::String("getEnv");
    return *s;
}

qv::String const& setEnvCaller() {
    static qv::String const* const s = new qv::String("setEnv");
    return *s;
}

} // namespace

std::mutex& envMutex() { return s_envMutex.mutex; }

void initLocalTime() {
    static bool const done = [] {
        std::lock_guard<std::mutex> lock(envMutex());
        ::tzset();
        return true;
    }();
    (void)done;
}

qv::String readEnvUnrecorded(char const* name) {
    if (name == nullptr || *name == '\0') return qv::String();
    std::lock_guard<std::mutex> lock(envMutex());
    return qv::String(std::getenv(name));
}

} // namespace impl

namespace os {

String machineName() {
    // The limit excludes the terminating NUL, and sysconf may give -1: make
    // room for a name of any legal length and its terminator.
    long const limit = ::sysconf(_SC_HOST_NAME_MAX);
    std::size_t const n = static_cast<std::size_t>(std::max(limit, 255L)) + 1;
    std::unique_ptr<char[]> buf(new char[n]);
    buf[n - 1] = '\0';
    if (::gethostname(buf.get(), n - 1) != 0) return String();
    return String(buf.get());
}

StringVector env() {
    StringVector out;
    std::lock_guard<std::mutex> lock(impl::envMutex());
    char** const entries = environ;
    if (entries == nullptr) return out;
    std::size_t count = 0;
    while (entries[count] != nullptr) ++count;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(String(entries[i]));
    return out;
}

String getEnv(String const& name) {
    if (name.isEmpty()) return String();
    std::lock_guard<std::mutex> lock(impl::envMutex());
    clearCurrentError();
    String value(std::getenv(name.buf()));
    captureCurrentError(impl::getEnvCaller());
    return value;
}

long long setEnv(String const& name, String const& value, bool overwrite) {
    if (name.isEmpty()) return -1;
    // The test and the change are two locked steps; an empty value counts as
    // not set.
    String const current = getEnv(name);
    if (!overwrite && !current.isEmpty()) return 0;
    std::lock_guard<std::mutex> lock(impl::envMutex());
    int const r = impl::recordCall(
        impl::setEnvCaller(),
        [&] { return value.isEmpty() ? ::unsetenv(name.buf()) : ::setenv(name.buf(), value.buf(), 1); },
        [](int rc) { return rc == 0; });
    return r;
}

long long putEnv(String const& text) {
    String const name = text.toFirst('=', false);
    if (name.isEmpty()) {
        // The text may be a secret ("=token"): its length only, never its bytes.
        logError("Expected 'name=value' input for putEnv, got a text of length %llu.",
                 static_cast<unsigned long long>(text.len()));
        return -1;
    }
    String const value = text.fromFirst('=', false);
    if (value.isEmpty()) return unsetEnv(name);
    return setEnv(name, value, true);
}

long long unsetEnv(String const& name) { return setEnv(name, String(), true); }

String getPath() { return getEnv(String("PATH")); }

long long setPath(String const& path) { return setEnv(String("PATH"), path, true); }

} // namespace os
} // namespace qv
