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

namespace {

// The len bytes at text; "" for none (String reads a length of 0 as "all").
qv::String slice(char const* text, std::uint64_t len) {
    return len ? qv::String(text, static_cast<std::size_t>(len)) : qv::String();
}

} // namespace

Path::Path(qv::String const& s, bool stat) : Path(s, stat, qv::String()) {}

// The order of the steps and their early returns decide the results: "/" has
// no components and so no directory part; "//srv/shr" ends before a directory
// part is built; an examined directory keeps its last component as directory.
// The text is split once; every later part is a range of it.
Path::Path(qv::String const& s, bool stat, qv::String const& empty)
    : doStat(stat), input(s), normalized(s.isEmpty() ? empty : qv::Path::normalize(s)), canonical(empty),
      components(s.isEmpty() ? qv::StringVector() : normalized.split('/', true, false)), root(empty),
      dirPart(empty), stem(empty), extPart(empty), server(empty), share(empty), info{0, empty, empty} {
    if (s.isEmpty()) return;
    isUnc = qv::Path::isUnc(s); // on the input: both "\\srv" and "//srv" normalize to "/srv"
    isRoot = normalized == "/"; // the normalized text is already trimmed
    hasRoot = qv::Path::hasRoot(normalized);
    if (hasRoot) root = isRoot ? normalized : slice("/", 1);
    if (doStat) {
        canonical = qv::Path::canonical(normalized);
        statInto(*this);
        info = os::currentError();
    }

    // The parts still to place are components[first, last).
    qv::String const* comp = components.begin();
    std::uint64_t first = 0;
    std::uint64_t last = components.size();
    if (last == 0) return;
    if (isUnc && last >= 2) {
        server = comp[0];
        share = comp[1];
        first = 2;
        if (first == last) return;
    }
    if (type != PathType::Directory) stem = comp[--last];
    if (stem.contains('.') && !stem.startsWith(".")) {
        extPart = stem.fromLast('.');
        stem = stem.toLast('.');
    }

    // The remaining parts joined with "/" are the bytes of the normalized text
    // from the first one to the end of the last (it has no "//"); joining
    // normalizes them, which here only trims blanks at the two ends.
    char const* t = normalized.buf();
    if (first == last) {
        if (hasRoot) dirPart = root;
        return;
    }
    std::uint64_t pos = 0, begin = 0, end = 0;
    for (std::uint64_t k = 0; k < last; ++k) {
        while (t[pos] == '/') ++pos;
        if (k == first) begin = pos;
        pos += comp[k].len();
        end = pos;
    }
    while (begin < end && qv::String::isWhitespace(t[begin])) ++begin;
    while (end > begin && qv::String::isWhitespace(t[end - 1])) --end;
    if (!hasRoot) {
        dirPart = slice(t + begin, end - begin);
    } else if (begin > 0 && t[begin - 1] == '/') {
        dirPart = slice(t + begin - 1, end - begin + 1); // "/" and the parts, in place
    } else {
        dirPart = root + slice(t + begin, end - begin);
    }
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

// The normalized text holds no backslash.
String Path::toPosix() const { return b().normalized; }
String Path::toWin32() const { return b().normalized.replace('/', '\\'); }

String Path::dir() const {
    impl::Path const& p = b();
    if (!p.isUnc) return p.dirPart;
    return String("//") + normalize(StringVector{p.server, p.share, p.dirPart}.join("/"));
}

// With an extension, stem "." extension is the last component itself.
String Path::file(bool withExt) const {
    impl::Path const& p = b();
    if (!withExt || p.extPart.isEmpty()) return p.stem;
    return p.components.back();
}

// The last component from its last dot.
String Path::ext(bool withDot) const {
    impl::Path const& p = b();
    if (!withDot || p.extPart.isEmpty()) return p.extPart;
    String const name = p.components.back();
    std::uint64_t const n = p.extPart.len() + 1;
    return String(name.buf() + (name.len() - n), static_cast<std::size_t>(n));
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
