// Private facts of the platform for the file-system module, defined in the
// platform's exe_path_*.cpp.
#pragma once

#include "qv/string.h"

namespace qv::impl {

// The running executable's path as the system reports it. On failure false,
// with the record set to {0, "qv::Path::exePath()", what failed}.
bool systemExePath(qv::String& out);

// Whether two names that differ in ASCII case usually name one file here.
bool namesFoldCase();

} // namespace qv::impl
