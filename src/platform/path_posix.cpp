// Assumes POSIX: realpath with a null buffer, stat; Apple names the stat times
// st_*timespec.
#include <sys/stat.h>

#include <cstdlib>

#include "platform/path_body.h"
#include "platform/posix.h"

namespace qv::impl {

// glibc's realpath leaves errno set after a success: the result decides.
qv::String realPath(qv::String const& path) {
    char* r = recordCall(
        "canonical", [&] { return ::realpath(path.buf(), nullptr); }, [](char* p) { return p != nullptr; });
    if (!r) return qv::String();
    qv::String out(r, 0);
    std::free(r);
    return out;
}

void statInto(Path& body) {
    struct stat st;
    int const r = recordCall(
        "Path", [&] { return ::stat(body.normalized.buf(), &st); }, [](int rc) { return rc != -1; });
    body.statOK = r != -1;
    if (!body.statOK) return;
#ifdef __APPLE__
    body.mtime = static_cast<std::int64_t>(st.st_mtimespec.tv_sec);
    body.ctime = static_cast<std::int64_t>(st.st_ctimespec.tv_sec);
    body.atime = static_cast<std::int64_t>(st.st_atimespec.tv_sec);
#else
    body.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    body.ctime = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    body.atime = static_cast<std::int64_t>(st.st_atim.tv_sec);
#endif
    // The directory bit alone, not the whole file-type field: a socket or a
    // block device counts as a directory too.
    if ((st.st_mode & 0x4000) != 0) {
        body.type = PathType::Directory;
    } else {
        body.type = PathType::File;
        body.size = static_cast<std::int64_t>(st.st_size);
    }
}

} // namespace qv::impl
