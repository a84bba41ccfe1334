// File system: stdio wrappers, directory and file operations, the well-known
// directories, zip and zsa archives, and file dialogs.
//
// (Opening paragraph: to be completed with the modules.)
//
// Archives: every failure or skipped item is one log line, except entries
// refused for a ".." component, which are skipped silently; a run in which
// nothing is skipped or fails logs nothing. Progress callbacks run on the
// calling thread, inside the call; an exception from a callback passes through.
#pragma once

#include <cstdio>
#include <functional>

#include "qv/string.h"
#include "qv/string_vector.h"

namespace qv::fs {

// ---- stdio wrappers, directories and files (src/platform/fs.cpp)

// ---- Well-known directories (src/platform/fs_dirs.cpp)

// ---- Zip and zsa archives (src/platform/archive.cpp)

// One progress report: the entry just stored or extracted, and its input's
// (writing) or entry's (reading) 0-based index divided by the number of inputs
// or entries. 1.0 is never reported.
struct ZipProgress {
    String file;
    double progress;
};
struct ZszProgress {
    String file;
    double progress;
};

// Packs the existing files into a new archive at `archive`, each deflated at
// level 1 under its file name: names ending in ".zsa" or ".zsx" (case-sensitive)
// at the root, every other one under "res/". Missing inputs, an input whose
// entry name is already taken and the archive itself among the inputs are
// skipped with an error line and still count in the progress. True when the
// archive was written completely; after a failure no archive is left at the
// path. Data is compressed when the archive is closed, so every report comes
// before the compression.
bool writeZip(String const& archive, StringVector const& files,
              std::function<void(ZipProgress)> const& callback = {});

// Extracts the archive into outDir (created as needed; empty means the
// archive's own directory) and returns the extracted files' paths in archive
// order. An entry ending in ".zsx" in any case goes next to the archive as
// changeExt(archive, ".zsx"). Directory entries are created, not listed.
// Entries with a ".." component, or that would land outside outDir (through a
// symbolic link, say), are not extracted; outputs that are symbolic links,
// not regular files, or the archive itself are refused. Only stored and
// deflated entries without encryption are supported; others are skipped with
// a warning. Empty on failure; files extracted before a failure stay.
StringVector readZip(String const& archive, String const& outDir,
                     std::function<void(ZipProgress)> const& callback = {});

// writeZip and readZip(archive, "") for the application's .zsa archives, with
// no checks of their own; readZsz is true when at least one file was extracted.
bool writeZsz(String const& archive, StringVector const& files,
              std::function<void(ZszProgress)> const& callback = {});
bool readZsz(String const& archive, std::function<void(ZszProgress)> const& callback = {});

// ---- File dialogs (src/platform/dialogs.cpp)

} // namespace qv::fs
