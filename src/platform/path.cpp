#include "qv/path.h"

#include "platform/path_body.h"

namespace qv {

namespace impl {

// Built by the static initialiser in this order, destroyed at exit.
qv::String const s_uncPrefix("\\\\");
qv::String const s_fakeUncPrefix("//");
qv::String const s_uncwLocalPrefix("\\\\?\\");
qv::String const s_uncwRemotePrefix("\\\\?\\UNC\\");
qv::String const s_uncwDevicePrefix("\\\\.\\");

// The order of the steps and their early returns decide the results: "/" has
// no components and so no directory part; "//srv/shr" ends before a directory
// part is built; an examined directory keeps its last component as directory.
Path::Path(qv::String const& s, bool stat) : doStat(stat) {
    if (s.isEmpty()) return;
    input = s;
    isUnc = qv::Path::isUnc(s); // on the input: both "\\srv" and "//srv" normalize to "/srv"
    normalized = qv::Path::normalize(s);
    isRoot = normalized == "/"; // normalized text is already trimmed
    hasRoot = qv::Path::hasRoot(normalized);
    root = qv::Path::root(normalized);
    if (doStat) {
        canonical = qv::Path::canonical(normalized);
        statInto(*this);
        info = os::currentError();
    }
    components = normalized.split('/', true, false);

    qv::StringVector parts = components.dup();
    if (parts.empty()) return;
    if (isUnc && parts.size() >= 2) {
        server = parts.extract(0);
        share = parts.extract(0);
        if (parts.empty()) return;
    }
    if (type != PathType::Directory) {
        stem = parts.back();
        parts.pop_back();
    }
    if (stem.contains('.') && !stem.startsWith(".")) {
        extPart = stem.fromLast('.');
        stem = stem.toLast('.');
    }
    if (!parts.empty()) dirPart = qv::Path::join(dirPart, parts.join("/"));
    if (normalized.startsWith("/")) dirPart = qv::String("/") + dirPart;
}

Path::~Path() = default;

} // namespace impl

impl::Path const& Path::b() const noexcept { return *static_cast<impl::Path const*>(body); }

Path::Path() : RefersTo(new impl::Path(String(), true)) {}

Path::Path(String const& path, bool doStat) : RefersTo(new impl::Path(path, doStat)) {}

PathType Path::type() const { return b().type; }
String Path::input() const { return b().input; }
String Path::normalized() const { return b().normalized; }
String Path::canonical() const { return b().canonical; }
String Path::root() const { return b().root; }
String Path::server() const { return b().server; }
String Path::share() const { return b().share; }

// A copy: the body is shared by every copy of the path and read by any thread,
// so no caller may change its list.
StringVector Path::components() const { return b().components.dup(); }

bool Path::isEmpty() const { return b().input.isEmpty(); }
bool Path::isUnc() const { return b().isUnc; }
bool Path::isRoot() const { return b().isRoot; }
bool Path::hasRoot() const { return b().hasRoot; }
bool Path::statOK() const { return b().statOK; }
std::int64_t Path::size() const { return b().size; }
std::int64_t Path::mtime() const { return b().mtime; }
std::int64_t Path::ctime() const { return b().ctime; }
std::int64_t Path::atime() const { return b().atime; }
os::ErrorInfo Path::info() const { return b().info; }

bool Path::isAbs() const { return b().normalized == b().canonical; }
bool Path::isRel() const { return !isAbs(); }

String Path::toPosix() const { return b().normalized.replace('\\', '/'); }
String Path::toWin32() const { return b().normalized.replace('/', '\\'); }

String Path::dir() const {
    impl::Path const& p = b();
    if (!p.isUnc) return p.dirPart;
    return String("//") + normalize(StringVector{p.server, p.share, p.dirPart}.join("/"));
}

String Path::file(bool withExt) const {
    impl::Path const& p = b();
    if (!withExt || p.extPart.isEmpty()) return p.stem;
    return p.stem + "." + p.extPart;
}

String Path::ext(bool withDot) const {
    impl::Path const& p = b();
    if (!withDot || p.extPart.isEmpty()) return p.extPart;
    return String(".") + p.extPart;
}

String Path::stripExt() const { return join(dir(), b().stem); }

bool Path::isDir() const {
    impl::Path const& p = b();
    if (p.doStat) return p.statOK && p.type == PathType::Directory;
    return !p.dirPart.isEmpty() && p.stem.isEmpty() && p.extPart.isEmpty();
}

bool Path::isFile() const {
    impl::Path const& p = b();
    if (p.doStat) return p.statOK && p.type == PathType::File;
    return !p.stem.isEmpty() && !p.extPart.isEmpty();
}

bool Path::exists() const { return b().statOK && (isDir() || isFile()); }

bool Path::dirExists() const { return Path(dir(), true).isDir(); }

bool Path::hasExt(String const& e) const {
    String const t = e.trim(true, true);
    return t.compareNoCase(ext(t.startsWith("."))) == 0;
}

} // namespace qv
