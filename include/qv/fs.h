// File system: stdio wrappers, directory and file operations, the well-known
// directories, zip and zsa archives, and file dialogs.
//
// File dialogs block the calling thread until the user answers and answer
// "cancelled" without a display; they never log or record an error.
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

// The open, save and folder dialogs of the message dialogs' layer (zenity
// with a display, "cancelled" without one). With filters, the dialog offers
// one filter named "<description> (<filters joined by ", ">)" whose patterns
// are the filters made globs: "png" and ".png" give "*.png", "*.png" stays,
// "" gives "*.". The chosen file is not checked for existence.

// The chosen file; "" when cancelled.
String browseFile(String const& title, String const& defaultPath, String const& description,
                  StringVector const& filters);
// The chosen files, split at "|". A cancel gives [""] (one empty string, not
// an empty list), and a chosen name containing "|" comes back cut in two.
StringVector browseFiles(String const& title, String const& defaultPath, String const& description,
                         StringVector const& filters);
// The name chosen for saving (the dialog confirms an overwrite); "" when
// cancelled.
String saveFile(String const& title, String const& defaultPath, String const& description,
                StringVector const& filters);
// The chosen folder; "" when cancelled.
String browseDir(String const& title, String const& defaultPath);

} // namespace qv::fs
