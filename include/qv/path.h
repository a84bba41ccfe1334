// Paths: the immutable qv::Path value with its parser, and the path string
// functions.
//
// A Path parses its text once into a normalized form (backslashes become "/", runs
// of separators collapse, blanks at the ends go), its components, root,
// directory, stem and extension; built with doStat it also examines the path on
// disk (realpath, then stat). Nothing fails or logs: a path that does not
// resolve has an empty canonical form and statOK() false, and info() holds the
// record of its stat. An examination writes the process-wide current-error
// record twice, under "canonical" and then "Path"; the statics that build an
// examined path leave that outcome in the record too.
//
// The texts are never confined: normalize and join keep ".." and an absolute
// later part as text, so join(["/base", "/etc/passwd"]) is "/base/etc/passwd"
// and "/base/../etc" stays as written. quote only puts "'" at the two ends and
// escapes nothing: it is never a way to build a shell command.
//
// Thread-safety: bodies are immutable and shared by every copy, so one path
// may be read from any number of threads; the only shared state is the
// current-error record, which has its own lock.
#pragma once

#include <cstdint>

#include "qv/current_error.h"
#include "qv/refcounted.h"
#include "qv/string.h"
#include "qv/string_vector.h"

namespace qv {

namespace impl {
class Path;
} // namespace impl

// What an examination found: Unknown when not examined or when stat failed.
enum class PathType : std::int32_t { Unknown = 0, File = 1, Directory = 2 };

class Path : public RefersTo<IRefCounted> {
public:
    // The empty path, marked as examined but with nothing examined.
    Path();
    // Parses path; with doStat also runs realpath and stat on it. A pointer
    // never stands in for the flag: Path(s, "x") does not compile.
    Path(String const& path, bool doStat);
    template <class P>
    Path(String const&, P const*) = delete;

    // ---- What the parse and the examination found ----

    // Directory when stat's mode has the bit 0x4000 (so a socket or a block
    // device too), File for anything else that exists.
    PathType type() const;
    String input() const;
    // Trimmed, backslashes turned into "/", runs of "/" collapsed.
    String normalized() const;
    // realpath of the normalized text; "" when not examined or not resolved.
    String canonical() const;
    // "/" when the normalized text begins with "/".
    String root() const;
    // The first two components of a UNC path ("//srv/shr/..."), else "".
    String server() const;
    String share() const;
    // The pieces between separators, in a list of the caller's own.
    StringVector components() const;
    bool isEmpty() const;
    // The trimmed input begins with two separators, either kind.
    bool isUnc() const;
    bool isRoot() const;
    bool hasRoot() const;
    bool statOK() const;
    // st_size for a file, 0 otherwise; the times are whole seconds, 0 when
    // not examined.
    std::int64_t size() const;
    std::int64_t mtime() const;
    std::int64_t ctime() const;
    std::int64_t atime() const;
    // The error record as captured after stat: {0, "Path", ""} on success,
    // {0, "", ""} when not examined.
    os::ErrorInfo info() const;
    // normalized() equals canonical(): true for "" and blank texts, false for
    // every other path not examined, for "/usr/lib/" and for a path through a
    // symbolic link.
    bool isAbs() const;
    bool isRel() const;
    String toPosix() const;
    String toWin32() const;

    // ---- Parts ----

    // The directory part. An examined directory is its own directory; "/" has
    // none; a UNC path keeps its prefix: "//srv/shr/x.txt" -> "//srv/shr/".
    String dir() const;
    // The file name without, or with, its extension. "n." -> "n".
    String file(bool withExt) const;
    template <class P>
    String file(P const*) const = delete;
    // The text after the last dot of the file name, with or without the dot;
    // a dot-file has none: ".hidden.txt" -> "".
    String ext(bool withDot) const;
    template <class P>
    String ext(P const*) const = delete;
    // join(dir(), file(false)), normalized: "//srv/shr/x.txt" -> "/srv/shr/x".
    String stripExt() const;
    // Examined: what stat found. Not examined: a directory never, a file when
    // the name has a stem and an extension.
    bool isDir() const;
    bool isFile() const;
    bool exists() const;
    // dir() examined now is a directory.
    bool dirExists() const;
    // e trimmed equals ext(true) when it begins with ".", else ext(false),
    // ignoring ASCII case: "a.TXT" has " .Txt ".
    bool hasExt(String const& e) const;

    // ---- String functions (the members read the normalized text, these the
    // trimmed raw text: isRoot("//") is false, Path("//", false).isRoot() true) ----

    // No handling of "." or ".."; a trailing "/" stays; "" when blank.
    static String normalize(String const& path);
    // realpath of the normalized text, "" when it does not resolve; records
    // under "canonical", except for "" (nothing recorded).
    static String canonical(String const& path);
    // The non-empty parts with single "/" between them, normalized. A later
    // part loses its separators at both ends: ["a", "/etc/"] -> "a/etc".
    static String join(StringVector const& parts);
    // Each argument converted by String(arg) (a null pointer gives ""), then
    // join(parts). By-value parameters, so a StringVector takes the list form.
    template <class... Args>
    static String join(Args... args) {
        StringVector parts;
        (parts.push_back(String(args)), ...);
        return join(parts);
    }
    // The path with its extension replaced ("." is added to ext when missing):
    // ("a/b.txt", "bak") -> "a/b.bak", ("", "txt") -> ".txt". A path without a
    // file part ("/", "//srv/shr") is returned as given.
    static String changeExt(String const& path, String const& ext);
    // on: "'" put at each end that lacks one; nothing inside is escaped.
    static String quote(String const& path, bool on);
    template <class P>
    static String quote(String const&, P const*) = delete;
    // Without every ' and " at both ends; blanks stay.
    static String unquote(String const& path);
    static bool isUnc(String const& path);
    static bool isRoot(String const& path);
    static bool hasRoot(String const& path);
    static String root(String const& path);
    // Not blank and not beginning with "/".
    static bool isRel(String const& path);
    static bool isAbs(String const& path);

    // ---- The members on a temporary path ----

    static String dir(String const& path, bool doStat);
    template <class P>
    static String dir(String const&, P const*) = delete;
    static String file(String const& path, bool doStat, bool withExt);
    template <class P>
    static String file(String const&, P const*, bool) = delete;
    template <class P>
    static String file(String const&, bool, P const*) = delete;
    static String ext(String const& path, bool withDot);
    template <class P>
    static String ext(String const&, P const*) = delete;
    static String stripExt(String const& path);
    // isDir(path, false) is false for every text.
    static bool isDir(String const& path, bool doStat);
    template <class P>
    static bool isDir(String const&, P const*) = delete;
    static bool isFile(String const& path, bool doStat);
    template <class P>
    static bool isFile(String const&, P const*) = delete;
    // Examines path.
    static bool exists(String const& path);

private:
    impl::Path const& b() const noexcept;
};

} // namespace qv
