// Helpers shared by the dialog tests: a private temporary directory,
// whole-file reads and writes, and whether a path exists.
#pragma once

#include <sys/stat.h>

#include <string>

#include "support/temp_dir.h"

namespace qvtest {

inline bool exists(std::string const& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace qvtest
