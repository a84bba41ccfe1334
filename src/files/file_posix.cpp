// The regular-file tests of a read-mode open and the size of an open file;
// POSIX stat and fstat, the same on Linux and macOS.
#include <sys/stat.h>

#include "files/file_body.h"

namespace qv::impl {

bool existsNotRegular(qv::String const& path) {
    struct stat st;
    return ::stat(path.buf(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool streamIsRegular(FILE* stream) {
    struct stat st;
    return ::fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode);
}

bool streamSize(FILE* stream, std::uint64_t& size) {
    struct stat st;
    if (::fstat(fileno(stream), &st) != 0 || st.st_size < 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

} // namespace qv::impl
