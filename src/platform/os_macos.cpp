// Assumes macOS: sysctlbyname, the spawn binary preference and /usr/bin/open.
// App Nap needs Objective-C (NSProcessInfo activities); this plain C++ file
// leaves the switches empty.
#include "platform/os_platform.h"

#include <mach/machine.h>
#include <sys/sysctl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

#include "platform/posix.h"
#include "platform/process_impl.h"
#include "qv/current_error.h"
#include "qv/log.h"

namespace qv {
namespace os {

void macos_enable_app_nap() {}
void macos_disable_app_nap() {}

void macos_open_url(char const* text) { impl::runOpener("/usr/bin/open", text); }

} // namespace os

namespace impl {

bool processTranslated() {
    int translated = 0;
    std::size_t size = sizeof translated;
    if (::sysctlbyname("sysctl.proc_translated", &translated, &size, nullptr, 0) != 0) return false;
    return translated == 1;
}

bool nativeSpawnAttr(posix_spawnattr_t& attr) {
    // These return their error number and need not set errno: put it there so
    // the record and the warning name the failure.
    auto const ok = [](int rc) { return rc == 0; };
    int rc = recordCall(
        qv::String("execV"),
        [&] {
            int const r = ::posix_spawnattr_init(&attr);
            if (r != 0) errno = r;
            return r;
        },
        ok);
    if (rc != 0) {
        logWarning("Failed to initialize posix spawn attr for native Apple Silicon execution: %s",
                   os::currentErrorMessage().buf());
        return false;
    }
    cpu_type_t prefs[2] = {CPU_TYPE_ARM64, CPU_TYPE_ANY};
    std::size_t set = 0;
    rc = recordCall(
        qv::String("execV"),
        [&] {
            int const r = ::posix_spawnattr_setbinpref_np(&attr, 2, prefs, &set);
            if (r != 0) errno = r;
            return r;
        },
        ok);
    if (rc != 0) {
        ::posix_spawnattr_destroy(&attr);
        logWarning("Failed to set posix preference for native Apple Silicon execution: %s",
                   os::currentErrorMessage().buf());
        return false;
    }
    return true;
}

} // namespace impl
} // namespace qv
