#include <string>

#include "platform/path_body.h"
#include "qv/path.h"

namespace qv {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The bounds of the text without blanks at its two ends, without building it.
struct Trimmed {
    char const* text;
    std::uint64_t begin;
    std::uint64_t end;

    explicit Trimmed(String const& s) : text(s.buf()), begin(0), end(s.len()) {
        while (begin < end && String::isWhitespace(text[begin])) ++begin;
        while (end > begin && String::isWhitespace(text[end - 1])) --end;
    }
    bool empty() const { return begin == end; }
    std::uint64_t size() const { return end - begin; }
    // The byte at i of the trimmed text, 0 past its end.
    char at(std::uint64_t i) const { return i < size() ? text[begin + i] : '\0'; }
};

// The bytes [b, e) of text.
struct Range {
    char const* text;
    std::uint64_t b;
    std::uint64_t e;
};

// Without the separators at its end, or at both ends.
Range withoutSeparators(String const& s, bool atStart) {
    Range r{s.buf(), 0, s.len()};
    if (atStart)
        while (r.b < r.e && isSeparator(r.text[r.b])) ++r.b;
    while (r.e > r.b && isSeparator(r.text[r.e - 1])) --r.e;
    return r;
}

// a + "/" + b in one string.
String joinTwo(Range a, Range b) {
    std::uint64_t const na = a.e - a.b, nb = b.e - b.b;
    std::string out;
    out.reserve(na + 1 + nb);
    out.append(a.text + a.b, na).append(1, '/').append(b.text + b.b, nb);
    return String(out.data(), out.size());
}

} // namespace

// Trim, every backslash to "/", every run of "/" to one: the same text as the
// replace passes, built in one pass, and the input's own body when nothing
// changes.
String Path::normalize(String const& path) {
    Trimmed const t(path);
    if (t.empty()) return String();
    char const* s = t.text;
    bool change = t.begin != 0 || t.end != path.len();
    for (std::uint64_t i = t.begin; i < t.end && !change; ++i)
        change = s[i] == '\\' || (s[i] == '/' && i + 1 < t.end && isSeparator(s[i + 1]));
    if (!change) return path;
    std::string out;
    out.reserve(t.size());
    for (std::uint64_t i = t.begin; i < t.end; ++i) {
        char const c = s[i] == '\\' ? '/' : s[i];
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    return String(out.data(), out.size());
}

String Path::canonical(String const& path) {
    if (path.isEmpty()) return String(); // nothing recorded
    return impl::realPath(normalize(path));
}

// acc is normalized after every step. normalize trims first, so the parts
// need no trimming of their own.
String Path::join(StringVector const& parts) {
    String acc;
    for (String const& p : parts) {
        String const b = normalize(p);
        if (acc.isEmpty()) {
            acc = b;
        } else if (!b.isEmpty()) {
            // The later part loses its separators at both ends.
            acc = normalize(joinTwo(withoutSeparators(acc, false), withoutSeparators(b, true)));
        }
    }
    return acc;
}

String Path::changeExt(String const& path, String const& ext) {
    String const dotted = ext.startsWith(".") ? ext : String(".") + ext;
    if (path.isEmpty()) return dotted;
    Path const p(path, false);
    String const stem = p.file(false);
    // Without a file part there is nothing to rename: "/" or "//srv/shr" would
    // otherwise become a hidden file ".txt" beside or below them.
    if (stem.isEmpty()) return path;
    return normalize(join(p.dir(), stem + dotted));
}

String Path::quote(String const& path, bool on) {
    if (!on) return path;
    String q = path.startsWith("'") ? path : String("'") + path;
    return q.endsWith("'") ? q : q + "'";
}

String Path::unquote(String const& path) { return path.trimChars("'\""); }

bool Path::isUnc(String const& path) {
    Trimmed const t(path);
    return isSeparator(t.at(0)) && isSeparator(t.at(1));
}

bool Path::isRoot(String const& path) {
    Trimmed const t(path);
    return t.size() == 1 && t.at(0) == '/';
}

bool Path::hasRoot(String const& path) { return Trimmed(path).at(0) == '/'; }

String Path::root(String const& path) { return hasRoot(path) ? String("/") : String(); }

bool Path::isRel(String const& path) {
    Trimmed const t(path);
    return !t.empty() && t.at(0) != '/';
}

bool Path::isAbs(String const& path) { return !isRel(path); }

String Path::dir(String const& path, bool doStat) { return Path(path, doStat).dir(); }

String Path::file(String const& path, bool doStat, bool withExt) { return Path(path, doStat).file(withExt); }

String Path::ext(String const& path, bool withDot) { return Path(path, false).ext(withDot); }

String Path::stripExt(String const& path) { return Path(path, false).stripExt(); }

bool Path::isDir(String const& path, bool doStat) { return Path(path, doStat).isDir(); }

bool Path::isFile(String const& path, bool doStat) { return Path(path, doStat).isFile(); }

bool Path::exists(String const& path) { return Path(path, true).exists(); }

} // namespace qv
