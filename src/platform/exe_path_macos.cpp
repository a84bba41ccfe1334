// Assumes macOS: _NSGetExecutablePath, case-insensitive file systems by default.
#ifdef __APPLE__
#include <mach-o/dyld.h>

#include <cstdint>
#include <memory>

#include "platform/fs_platform.h"
#include "qv/current_error.h"

namespace qv::impl {

bool systemExePath(qv::String& out) {
    std::uint32_t size = 0;
    ::_NSGetExecutablePath(nullptr, &size);
    if (size == 0) {
        os::setCurrentError(0, "qv::Path::exePath()", "Returning empty path");
        return false;
    }
    std::unique_ptr<char[]> buf(new char[size + 1]());
    if (::_NSGetExecutablePath(buf.get(), &size) == -1 || size == 0) {
        os::setCurrentError(0, "qv::Path::exePath()", "Failed to retrieve exe path");
        return false;
    }
    buf[size] = 0;
    out = qv::String(buf.get());
    return true;
}

bool namesFoldCase() { return true; }

} // namespace qv::impl
#endif
