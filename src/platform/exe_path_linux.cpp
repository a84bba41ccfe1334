// Assumes Linux: /proc/self/exe, case-sensitive file names.
#include <unistd.h>

#include <memory>

#include "platform/fs_platform.h"
#include "qv/current_error.h"

namespace qv::impl {

bool systemExePath(qv::String& out) {
    // readlink does not say how long the link is: grow while it fills the buffer.
    std::size_t size = 256;
    for (;;) {
        std::unique_ptr<char[]> buf(new char[size]);
        ssize_t const n = ::readlink("/proc/self/exe", buf.get(), size);
        if (n < 0) {
            os::setCurrentError(0, "qv::Path::exePath()", "Failed to retrieve exe path");
            return false;
        }
        if (n == 0) {
            os::setCurrentError(0, "qv::Path::exePath()", "Returning empty path");
            return false;
        }
        auto const len = static_cast<std::size_t>(n);
        if (len < size) {
            out = qv::String(buf.get(), len);
            return true;
        }
        size *= 2;
    }
}

bool namesFoldCase() { return false; }

} // namespace qv::impl
