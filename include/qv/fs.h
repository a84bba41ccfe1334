// File system: stdio wrappers, directory and file operations, the well-known
// directories, zip and zsa archives, and file dialogs.
//
// (Opening paragraph: to be completed with the modules.)
#pragma once

#include <cstdio>

#include "qv/string.h"
#include "qv/string_vector.h"

namespace qv::fs {

// ---- stdio wrappers, directories and files (src/platform/fs.cpp)

// ---- Well-known directories (src/platform/fs_dirs.cpp)

// ---- Zip and zsa archives (src/platform/archive.cpp)

// ---- File dialogs (src/platform/dialogs.cpp)

} // namespace qv::fs
