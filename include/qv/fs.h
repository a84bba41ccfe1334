// File system: stdio wrappers, directory and file operations, the well-known
// directories, zip and zsa archives, and file dialogs.
//
// Files and directories: failures come back as results (false, null, -1, an
// empty string or list); mkDir, rmDir, copyFile and the home, temporary and
// per-user queries also write one log line. mkDir and rmDir bracket their
// system call with the current-error record and exePath sets it; every other
// function that examines a path through qv::Path leaves in the record what
// that examination captured, and the kind tests isDir, isFile and exists leave
// it alone. The kind tests follow links, and nothing guards a test against a
// change on disk before the next call. A move is two or three renames, not one
// atomic step, and the backup it makes replaces a file of that name. Listed
// names are joined with Path::join, so a name with blanks at its ends or a
// backslash comes back altered. ZELTO_USER_DIR is used as written;
// resolvePath replaces a missing search directory by its parent and confines
// no "..". These functions keep no state and take no lock of their own; the
// record they write is process-wide, so a line quoting it may show another
// thread's error.
//
// Archives: every failure or skipped item is one log line, except entries
// refused for a ".." component, which are skipped silently; a run in which
// nothing is skipped or fails logs nothing. Progress callbacks run on the
// calling thread, inside the call; an exception from a callback passes through.
//
// File dialogs block the calling thread until the user answers and answer
// "cancelled" without a display; they never log or record an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "qv/string.h"
#include "qv/string_vector.h"

namespace qv::fs {

// ---- stdio wrappers, directories and files (src/platform/fs.cpp)

// The stdio functions under their own names with a capital F: arguments and
// results pass unchanged, errno as stdio leaves it. Offsets are 64-bit.
FILE* Fopen(String const& path, String const& mode);
FILE* Freopen(String const& path, String const& mode, FILE* stream);
int Fclose(FILE* stream);
// True when remove(path) succeeded.
bool Fremove(String const& path);
int Fseek(FILE* stream, long long offset, int whence);
std::int64_t Ftell(FILE* stream);
std::size_t Fread(void* data, std::size_t size, std::size_t count, FILE* stream);
std::size_t Fwrite(void const* data, std::size_t size, std::size_t count, FILE* stream);
int Fflush(FILE* stream);
int Frename(String const& from, String const& to);

// Makes the directory and its missing parents; true when it exists
// afterwards. An existing file at the path gives false silently; levels made
// before a failure stay.
bool mkDir(String const& path);
// Removes one empty directory; true when nothing is left at the path (a
// missing path included). A file, a link to a directory or a non-empty
// directory gives false.
bool rmDir(String const& path);
// True when no file is left at the path; a directory is left alone (true).
bool rmFile(String const& path);
// Copies src over dst through a temporary file beside dst, renamed into
// place: true when dst is a file afterwards. A failure leaves an old dst as
// it was; src and dst naming one file (any spelling, or through a link) gives
// a warning and whether dst is a file. A link at dst is replaced by a file.
// Only a regular file is copied: a FIFO or a device as src gives false.
bool copyFile(String const& src, String const& dst);
// Renames src to dst. An existing dst is first renamed to its ".bak" name
// (Path::changeExt(dst, ".bak")) and put back when the move fails, removed
// when it succeeds. A directory or an empty text as dst gives false and
// touches nothing; src and dst naming one file give true.
bool moveFile(String const& src, String const& dst);
// stat of the normalized text: the mode has the directory bit, lacks it, or
// stat succeeds. "" gives false.
bool isDir(String const& path);
bool isFile(String const& path);
bool exists(String const& path);
// The sub-directories of dir as Path::join(dir, name), in the system's order;
// empty when dir is no directory.
StringVector listDirs(String const& dir);
// The entries of dir that are not directories and whose extension matches a
// filter, compared ignoring ASCII case, with or without the dot: a file comes
// once per matching filter, "" matches names without an extension and no
// filter matches nothing. Unsorted.
StringVector listFiles(String const& dir, StringVector const& exts);

// ---- Well-known directories (src/platform/fs_dirs.cpp)

// The canonical path of the running executable, or "". Sets the record to
// {0, "qv::Path::exePath()", why} when the path is missing or names no file.
String exePath();
String exeDir();
// In an application bundle (exeDir() ends in "/MacOS") the directory holding
// the bundle and its "Resources" (or "Contents"), as unresolved text; else
// exeDir().
String appDir();
String resDir();

// The getters return whether they found their directory and fill out; the
// twins return it, or currentDir() when the getter fails.
// The canonical working directory; false with "." when it cannot be examined.
bool getCurrentDir(String& out);
// HOME, canonical; else a warning and the working directory.
bool getHomeDir(String& out);
// TMPDIR, else "/var/tmp/", else "/tmp", canonical; else a warning and the
// working directory.
bool getTempDir(String& out);
// ZELTO_USER_DIR as written when it is a directory, else "zelto" in the home
// directory; create makes it when missing. A failure logs a warning.
bool getZeltoUserDir(String& out, bool create);
template <class P>
bool getZeltoUserDir(String&, P const*) = delete;
// "config", "output" and "preview" in the per-user directory. A failure logs
// a warning for config and an error for the other two.
bool getZeltoConfigDir(String& out, bool create);
template <class P>
bool getZeltoConfigDir(String&, P const*) = delete;
bool getZeltoOutputDir(String& out, bool create);
template <class P>
bool getZeltoOutputDir(String&, P const*) = delete;
bool getZeltoPreviewDir(String& out, bool create);
template <class P>
bool getZeltoPreviewDir(String&, P const*) = delete;

// "." when the working directory cannot be examined.
String currentDir();
String homeDir();
// What getTempDir wrote, whatever it returned.
String tempDir();
String zeltoUserDir(bool create);
template <class P>
String zeltoUserDir(P const*) = delete;
String zeltoConfigDir(bool create);
template <class P>
String zeltoConfigDir(P const*) = delete;
String zeltoOutputDir(bool create);
template <class P>
String zeltoOutputDir(P const*) = delete;
String zeltoPreviewDir(bool create);
template <class P>
String zeltoPreviewDir(P const*) = delete;

// "nodehelp.html" in the per-user directory, which is created when missing;
// with url, "file://" and the absolute path (a relative directory is taken
// from the working directory). Nothing is percent-encoded.
String zeltoNodeHelpPath(bool url);
template <class P>
String zeltoNodeHelpPath(P const*) = delete;

// The canonical path of a file found by stem and extension, or "" (never
// logged). "dir/name.*" tries, for each of dirs and within it each of exts,
// the path's own directory and then that one ("*" in exts is skipped). Any
// other path is itself when it is a file, else its name is tried in each of
// dirs and, for a path that is not absolute, under each of dirs. A search
// directory that does not exist is replaced by its parent; a name without an
// extension is looked for with a lone dot ("wood" -> "wood.").
String resolvePath(String const& path, StringVector const& dirs, StringVector const& exts);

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
// a warning. Each file is written beside its output and renamed over it once
// complete, so an entry that fails leaves what was at its path (an earlier
// entry of the same name included) as it was. Empty on failure; files
// extracted before a failure stay.
StringVector readZip(String const& archive, String const& outDir,
                     std::function<void(ZipProgress)> const& callback = {});

// writeZip and readZip(archive, "") for the application's .zsa archives, with
// no checks of their own; readZsz is true when at least one file was extracted.
bool writeZsz(String const& archive, StringVector const& files,
              std::function<void(ZszProgress)> const& callback = {});
bool readZsz(String const& archive, std::function<void(ZszProgress)> const& callback = {});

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
