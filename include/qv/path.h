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

enum class PathType : std::int32_t { Unknown = 0, File = 1, Directory = 2 };

class Path : public RefersTo<IRefCounted> {
public:
    Path();
    Path(String const& path, bool doStat); // no default for doStat
    template <class P>
    Path(String const&, P const*) = delete;

    PathType type() const;
    String input() const;
    String normalized() const;
    String canonical() const;
    String root() const;
    String server() const;
    String share() const;
    StringVector components() const; // an independent list
    bool isEmpty() const;
    bool isUnc() const;
    bool isRoot() const;
    bool hasRoot() const;
    bool statOK() const;
    std::int64_t size() const;
    std::int64_t mtime() const;
    std::int64_t ctime() const;
    std::int64_t atime() const;
    os::ErrorInfo info() const;
    bool isAbs() const;
    bool isRel() const;
    String toPosix() const;
    String toWin32() const;
    String dir() const;
    String file(bool withExt) const;
    template <class P>
    String file(P const*) const = delete;
    String ext(bool withDot) const;
    template <class P>
    String ext(P const*) const = delete;
    String stripExt() const;
    bool isDir() const;
    bool isFile() const;
    bool exists() const;
    bool dirExists() const;
    bool hasExt(String const& e) const;

    static String normalize(String const& path);
    static String canonical(String const& path);
    static String join(StringVector const& parts);
    template <class... Args>
    static String join(Args... args) {
        StringVector parts;
        (parts.push_back(String(args)), ...);
        return join(parts);
    }
    static String changeExt(String const& path, String const& ext);
    static String quote(String const& path, bool on);
    template <class P>
    static String quote(String const&, P const*) = delete;
    static String unquote(String const& path);
    static bool isUnc(String const& path);
    static bool isRoot(String const& path);
    static bool hasRoot(String const& path);
    static String root(String const& path);
    static bool isRel(String const& path);
    static bool isAbs(String const& path);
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
    static bool isDir(String const& path, bool doStat);
    template <class P>
    static bool isDir(String const&, P const*) = delete;
    static bool isFile(String const& path, bool doStat);
    template <class P>
    static bool isFile(String const&, P const*) = delete;
    static bool exists(String const& path);

private:
    impl::Path const& b() const noexcept;
};

} // namespace qv
