// Fuzz target: search, replace, split, trim and natural order over pieces cut
// from the input, and StringVector::sort of those pieces.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "qv/log.h"
#include "qv/string.h"
#include "qv/string_vector.h"

namespace {

using qv::String;

std::string str(String const& s) { return std::string(s.buf(), s.len()); }

char fold(char c, bool ignoreCase) {
    return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool matchAt(std::string const& t, size_t p, std::string const& n, bool ic) {
    if (p + n.size() > t.size()) return false;
    for (size_t i = 0; i < n.size(); ++i)
        if (fold(t[p + i], ic) != fold(n[i], ic)) return false;
    return true;
}

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Input layout: one flag byte, then the pieces separated by NUL bytes (which a
// String never holds): text, needle, replacement, then any further pieces.
struct Case {
    bool ignoreCase, repeat;
    size_t start;
    char c;
    std::vector<std::string> pieces;
};

Case cut(uint8_t const* data, size_t size) {
    fuzz::Cursor in(data, size);
    uint8_t flags = in.take<uint8_t>();
    Case k{(flags & 1) != 0,
           (flags & 2) != 0,
           static_cast<size_t>(flags >> 2),
           static_cast<char>(in.take<uint8_t>()),
           {}};
    std::string rest(reinterpret_cast<char const*>(in.data()), in.size());
    size_t b = 0;
    for (;;) {
        size_t e = rest.find('\0', b);
        k.pieces.push_back(rest.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 1;
    }
    while (k.pieces.size() < 3) k.pieces.emplace_back();
    return k;
}

// find/rfind of a byte and of a text: -1 or a position that matches, with no
// match before it (find) or after it (rfind) within the searched range.
void checkSearch(Case const& k) {
    std::string const& t = k.pieces[0];
    std::string const& n = k.pieces[1];
    String s(t.c_str()), needle(n.c_str());
    bool ic = k.ignoreCase;
    bool small = t.size() * (n.size() + 1) <= (1u << 16); // keeps the exhaustive checks cheap

    int p = s.find(k.c, ic, k.start);
    if (p < 0) {
        FUZZ_CHECK(p == -1);
        for (size_t i = k.start; i < t.size(); ++i) FUZZ_CHECK(k.c == 0 || fold(t[i], ic) != fold(k.c, ic));
    } else {
        FUZZ_CHECK(static_cast<size_t>(p) >= k.start && static_cast<size_t>(p) < t.size());
        FUZZ_CHECK(fold(t[static_cast<size_t>(p)], ic) == fold(k.c, ic));
        for (size_t i = k.start; i < static_cast<size_t>(p); ++i) FUZZ_CHECK(fold(t[i], ic) != fold(k.c, ic));
    }

    int r = s.rfind(k.c, ic, k.start);
    if (r >= 0) {
        FUZZ_CHECK(static_cast<size_t>(r) + k.start < t.size());
        FUZZ_CHECK(fold(t[static_cast<size_t>(r)], ic) == fold(k.c, ic));
        for (size_t i = static_cast<size_t>(r) + 1; i + k.start < t.size(); ++i)
            FUZZ_CHECK(fold(t[i], ic) != fold(k.c, ic));
    } else {
        FUZZ_CHECK(r == -1);
        for (size_t i = 0; k.c != 0 && i + k.start < t.size(); ++i)
            FUZZ_CHECK(fold(t[i], ic) != fold(k.c, ic));
    }

    int f = s.find(needle, ic, k.start);
    if (f >= 0) {
        FUZZ_CHECK(static_cast<size_t>(f) >= k.start && matchAt(t, static_cast<size_t>(f), n, ic) &&
                   !n.empty());
        if (small)
            for (size_t i = k.start; i < static_cast<size_t>(f); ++i) FUZZ_CHECK(!matchAt(t, i, n, ic));
    } else {
        FUZZ_CHECK(f == -1);
        if (small && !n.empty())
            for (size_t i = k.start; i < t.size(); ++i) FUZZ_CHECK(!matchAt(t, i, n, ic));
    }
    FUZZ_CHECK(s.contains(needle, ic) == (s.find(needle, ic, 0) >= 0));

    int b = s.rfind(needle, ic, k.start);
    if (b >= 0) {
        FUZZ_CHECK(static_cast<size_t>(b) + k.start < t.size() && matchAt(t, static_cast<size_t>(b), n, ic) &&
                   !n.empty());
        if (small)
            for (size_t i = static_cast<size_t>(b) + 1; i + k.start < t.size(); ++i)
                FUZZ_CHECK(!matchAt(t, i, n, ic));
    } else {
        FUZZ_CHECK(b == -1);
        if (small && !n.empty())
            for (size_t i = 0; i + k.start < t.size(); ++i) FUZZ_CHECK(!matchAt(t, i, n, ic));
    }
    FUZZ_CHECK(s.startsWith(needle, ic) == (!n.empty() && matchAt(t, 0, n, ic)));
    FUZZ_CHECK(s.endsWith(needle, ic) ==
               (!n.empty() && n.size() <= t.size() && matchAt(t, t.size() - n.size(), n, ic)));
}

// replace must end, also with repeat. One pass replaces the non-overlapping
// matches found left to right, so its length is known from their count; with
// repeat the result is no longer than the passes' bound lets it grow, and when
// the replacement is not longer than the needle it never grows at all.
void checkReplace(Case const& k) {
    std::string const& t = k.pieces[0];
    std::string const& from = k.pieces[1];
    std::string const& to = k.pieces[2];
    String s(t.c_str());
    bool ic = k.ignoreCase;

    String once = s.replace(String(from.c_str()), String(to.c_str()), false, ic);
    if (t.empty()) {
        FUZZ_CHECK(once.isEmpty());
    } else if (from.empty() || from.size() > t.size() || from == to) {
        FUZZ_CHECK(once == s);
    } else {
        size_t matches = 0;
        for (size_t i = 0; i + from.size() <= t.size();) {
            if (matchAt(t, i, from, ic)) {
                ++matches;
                i += from.size();
            } else {
                ++i;
            }
        }
        FUZZ_CHECK(once.len() == t.size() - matches * from.size() + matches * to.size());
    }

    String again = s.replace(String(from.c_str()), String(to.c_str()), true, ic);
    if (to.size() <= from.size()) FUZZ_CHECK(again.len() <= t.size());
    // Repeated passes must not compound growth: a replacement that rebuilds
    // its needle across its edges ("aab", "ab" -> "bbaa") would otherwise grow
    // the text geometrically, pass after pass. Allow what one pass can make.
    FUZZ_CHECK(again.len() <= (t.size() + 1) * (to.size() + 1));

    // The byte form: with to != 0 the length stays, with to == 0 the matches go.
    char to1 = to.empty() ? 0 : to[0];
    String bytes = s.replace(k.c, to1, k.repeat, ic);
    if (k.c == 0) return;
    size_t hits = static_cast<size_t>(
        std::count_if(t.begin(), t.end(), [&](char c) { return fold(c, ic) == fold(k.c, ic); }));
    if (to1 != 0) FUZZ_CHECK(bytes.len() == t.size());
    if (to1 == 0) FUZZ_CHECK(bytes.len() == t.size() - hits);
}

// split never yields an empty segment and no segment holds the separator; the
// segments' bytes plus the separators make up the whole text.
void checkSplit(Case const& k) {
    std::string const& t = k.pieces[0];
    bool ic = k.ignoreCase;
    qv::StringVector parts = String(t.c_str()).split(k.c, true, ic);
    if (t.empty()) {
        FUZZ_CHECK(parts.size() == 1 && parts[0].isEmpty());
        return;
    }
    if (k.c == 0) {
        FUZZ_CHECK(parts.size() == t.size());
        for (size_t i = 0; i < t.size(); ++i) FUZZ_CHECK(str(parts[i]) == t.substr(i, 1));
        return;
    }
    size_t seps = static_cast<size_t>(
        std::count_if(t.begin(), t.end(), [&](char c) { return fold(c, ic) == fold(k.c, ic); }));
    size_t total = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string p = str(parts[i]);
        FUZZ_CHECK(!p.empty());
        for (char c : p) FUZZ_CHECK(fold(c, ic) != fold(k.c, ic));
        total += p.size();
    }
    FUZZ_CHECK(total + seps == t.size());
}

// Slicing clamps every position and count to the text, the largest size_t included.
void checkSlicing(Case const& k) {
    std::string const& t = k.pieces[0];
    String s(t.c_str());
    for (size_t n : {k.start, size_t(-1), t.size(), size_t(0)}) {
        size_t pos = std::min(k.start, t.size());
        FUZZ_CHECK(str(s.substring(k.start, n)) == t.substr(pos, n));
        FUZZ_CHECK(str(s.left(n)) == t.substr(0, n));
        FUZZ_CHECK(str(s.right(n)) == t.substr(t.size() - std::min(n, t.size())));
    }
    size_t first = t.find(k.c), last = t.rfind(k.c);
    bool found = k.c != 0 && first != std::string::npos;
    FUZZ_CHECK(str(s.toFirst(k.c, true)) == (found ? t.substr(0, first + 1) : ""));
    FUZZ_CHECK(str(s.fromLast(k.c, false)) == (found ? t.substr(last + 1) : ""));
}

// Trimming removes exactly the leading/trailing runs of its set.
void checkTrim(Case const& k) {
    std::string const& t = k.pieces[0];
    std::string const& set = k.pieces[1];
    String s(t.c_str());
    size_t b = 0, e = t.size();
    while (b < e && isWhite(t[b])) ++b;
    while (e > b && isWhite(t[e - 1])) --e;
    FUZZ_CHECK(str(s.trim(true, true)) == t.substr(b, e - b));

    std::string endSet = k.pieces[2].empty() ? set : k.pieces[2];
    b = 0, e = t.size();
    while (b < e && set.find(t[b]) != std::string::npos) ++b;
    while (e > b && endSet.find(t[e - 1]) != std::string::npos) --e;
    FUZZ_CHECK(str(s.trimChars(String(set.c_str()), String(k.pieces[2].c_str()))) == t.substr(b, e - b));
}

// compareNatural: -1, 0 or 1, 0 against itself, antisymmetric; sorting any
// list stays in bounds and keeps its elements; the case-insensitive sort, a
// true ordering, leaves its list ascending.
void checkNatural(Case const& k) {
    std::vector<String> items;
    for (std::string const& p : k.pieces) items.emplace_back(p.c_str());
    size_t pairs = std::min<size_t>(items.size(), 24);
    for (size_t i = 0; i < pairs; ++i) {
        String const& a = items[i];
        FUZZ_CHECK(a.compareNatural(a) == 0);
        for (size_t j = 0; j < pairs; ++j) {
            String const& b = items[j];
            int ab = a.compareNatural(b);
            FUZZ_CHECK(ab >= -1 && ab <= 1);
            FUZZ_CHECK(ab == -b.compareNatural(a));
        }
    }

    qv::StringVector list;
    for (String const& s : items) list.push_back(s);
    std::vector<uint64_t> before;
    for (String const& s : items) before.push_back(s.hash());
    std::sort(before.begin(), before.end());

    for (bool noCase : {false, true}) {
        qv::StringVector sorted = list.sorted(false, noCase);
        FUZZ_CHECK(sorted.size() == items.size());
        std::vector<uint64_t> after;
        for (size_t i = 0; i < sorted.size(); ++i) after.push_back(sorted[i].hash());
        std::sort(after.begin(), after.end());
        FUZZ_CHECK(after == before);
        if (noCase)
            for (size_t i = 1; i < sorted.size(); ++i)
                FUZZ_CHECK(sorted[i - 1].compareNoCase(sorted[i]) <= 0);
    }
    list.sort(false, false);
    FUZZ_CHECK(list.size() == items.size());
}

// Text transformations: the escapes round trip (quotes and backslashes, and
// hexadecimal escapes of either selection); unescaping never lengthens a text;
// comment removal never adds bytes and leaves text without '/' alone; the
// identifier repair always gives an identifier; removeAny leaves none of its
// bytes; title and sentence case differ only in letter case; a plural is the
// word or the word and "s", for any number, NaN and infinities included.
void checkTransforms(Case const& k) {
    std::string const& t = k.pieces[0];
    String s(t.c_str());
    FUZZ_CHECK(s.escape().unescape() == s);
    FUZZ_CHECK(s.unescape().len() <= t.size());
    FUZZ_CHECK(s.escapeHex(k.ignoreCase).unescapeHex() == s);
    FUZZ_CHECK(s.unescapeHex().len() <= t.size());

    String stripped = s.stripComments();
    FUZZ_CHECK(stripped.len() <= t.size());
    if (t.find('/') == std::string::npos) FUZZ_CHECK(stripped == s);

    FUZZ_CHECK(s.toSimpleCID(String(k.pieces[1].c_str())).isSimpleCID());

    std::string const& chars = k.pieces[1];
    std::string removed = str(s.removeAny(String(chars.c_str()), k.ignoreCase));
    for (char c : removed)
        for (char r : chars) FUZZ_CHECK(fold(c, k.ignoreCase) != fold(r, k.ignoreCase));

    String title = s.titleCased(), sentence = s.sentenceCased();
    FUZZ_CHECK(title.len() == sentence.len() && title.len() <= 2 * t.size());
    FUZZ_CHECK(title.toLower(true) == sentence.toLower(true));

    double n = 0;
    std::memcpy(&n, k.pieces[2].data(), std::min(k.pieces[2].size(), sizeof n));
    for (String p : {String::pluralize(t.c_str(), n), String::pluralize(t.c_str(), static_cast<float>(n)),
                     String::pluralize(t.c_str(), static_cast<long long>(k.start) - 32)})
        FUZZ_CHECK(t.empty() ? p.isEmpty() : (p == s || str(p) == t + "s"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    fuzz::quietLog();

    Case k = cut(data, size);
    checkSearch(k);
    checkReplace(k);
    checkSplit(k);
    checkSlicing(k);
    checkTrim(k);
    checkNatural(k);
    checkTransforms(k);
    return 0;
}
