// Private facts of the platform for the file-system module, defined in the
// platform's exe_path_*.cpp, and the file helpers fs.cpp shares with the
// archives.
#pragma once

#include <cstddef>

#include "qv/string.h"

namespace qv::impl {

// The running executable's path as the system reports it. On failure false,
// with the record set to {0, "qv::Path::exePath()", what failed}.
bool systemExePath(qv::String& out);

// Whether two names that differ in ASCII case usually name one file here.
bool namesFoldCase();

// Writes all n bytes, retrying short writes and EINTR; false on an error.
bool writeAll(int fd, char const* data, std::size_t n);

// A new file ".qv-<kind>-<tag>.tmp" beside path (in the directory part of its
// text, so beside a bare name is the working directory), created exclusively
// with 0666 and the umask, the mode any new file gets. Its descriptor, with
// its name in name; -1 when none can be made.
int createTempBeside(qv::String const& path, char const* kind, qv::String& name);

} // namespace qv::impl
