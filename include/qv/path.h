// Paths: the immutable qv::Path value with its parser, and the path string
// functions.
//
// (Opening paragraph: to be completed with the module.)
#pragma once

#include <cstdint>

#include "qv/current_error.h"
#include "qv/refcounted.h"
#include "qv/string.h"
#include "qv/string_vector.h"

namespace qv {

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
};

} // namespace qv
