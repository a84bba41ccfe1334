// String text transformations: case splitting, plurals, escaping, comment
// removal and identifier repair. All of them work on bytes and know ASCII
// letters only.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qv/string.h"
#include "text/ascii.h"
#include "text/hex.h"
#include "text/string_body.h"

namespace qv {

namespace {

using impl::TextOut;
using impl::ascii::isDigit;
using impl::ascii::isLetter;
using impl::ascii::isLower;

bool cidByte(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

// Shared walk of titleCased and sentenceCased.
String splitWords(String const& s, bool capitalizeWords) {
    char const* t = s.buf();
    std::uint64_t const n = s.len();
    if (n == 0) return String();
    TextOut out(2 * n);
    for (std::uint64_t i = 0; i < n; ++i) {
        char const c = t[i];
        char const prev = i > 0 ? t[i - 1] : '\0';
        char const next = t[i + 1]; // the NUL at the end
        if (i == 0) {
            out.put(isLower(c) && isLower(next) ? impl::ascii::toUpper(c) : c);
        } else if (c == ' ' && prev == ' ') {
            // runs of spaces become one
        } else if (capitalizeWords && prev == ' ') {
            out.put(impl::ascii::toUpper(c));
        } else if (impl::ascii::isUpper(c) && isLower(prev) && isLower(next)) {
            out.put(' ');
            out.put(c);
        } else {
            out.put(c);
        }
    }
    return out.take();
}

String plural(char const* word, bool one) {
    if (word == nullptr || word[0] == '\0') return String();
    std::uint64_t const n = std::strlen(word);
    if (one) return impl::makeString(word, n);
    TextOut out(n + 1);
    out.put(word, n);
    out.put('s');
    return out.take();
}

} // namespace

String String::titleCased(bool) const { return splitWords(*this, true); }

String String::sentenceCased(bool) const { return splitWords(*this, false); }

String String::pluralize(char const* word, long long n) { return plural(word, n == 1); }
String String::pluralize(char const* word, signed char n) {
    return pluralize(word, static_cast<long long>(n));
}
String String::pluralize(char const* word, unsigned char n) {
    return pluralize(word, static_cast<long long>(n));
}
String String::pluralize(char const* word, int n) { return pluralize(word, static_cast<long long>(n)); }
String String::pluralize(char const* word, unsigned int n) {
    return pluralize(word, static_cast<long long>(n));
}
String String::pluralize(char const* word, long n) { return pluralize(word, static_cast<long long>(n)); }
String String::pluralize(char const* word, unsigned long n) {
    return pluralize(word, static_cast<long long>(n));
}
String String::pluralize(char const* word, unsigned long long n) {
    return pluralize(word, static_cast<long long>(n));
}
// Decided in floating point: NaN, infinities and huge values have no
// long long form, and round() already rounds halves away from zero.
String String::pluralize(char const* word, float n) { return plural(word, std::round(n) == 1.0f); }
String String::pluralize(char const* word, double n) { return plural(word, std::round(n) == 1.0); }

String String::pluralize(long long n) const { return pluralize(buf(), n); }
String String::pluralize(signed char n) const { return pluralize(buf(), n); }
String String::pluralize(unsigned char n) const { return pluralize(buf(), n); }
String String::pluralize(int n) const { return pluralize(buf(), n); }
String String::pluralize(unsigned int n) const { return pluralize(buf(), n); }
String String::pluralize(long n) const { return pluralize(buf(), n); }
String String::pluralize(unsigned long n) const { return pluralize(buf(), n); }
String String::pluralize(unsigned long long n) const { return pluralize(buf(), n); }
String String::pluralize(float n) const { return pluralize(buf(), n); }
String String::pluralize(double n) const { return pluralize(buf(), n); }

String String::escape() const {
    char const* t = buf();
    std::uint64_t const n = len();
    if (n == 0) return String();
    TextOut out(2 * n);
    for (std::uint64_t i = 0; i < n; ++i) {
        if (t[i] == '"' || t[i] == '\\') out.put('\\');
        out.put(t[i]);
    }
    return out.take();
}

String String::unescape() const {
    char const* t = buf();
    std::uint64_t const n = len();
    if (n == 0) return String();
    TextOut out(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        if (t[i] == '\\' && (t[i + 1] == '\\' || t[i + 1] == '"')) ++i;
        out.put(t[i]);
    }
    return out.take();
}

String String::escapeHex(bool all, bool) const {
    char const* t = buf();
    std::uint64_t const n = len();
    if (n == 0) return String();
    TextOut out(4 * n);
    for (std::uint64_t i = 0; i < n; ++i) {
        unsigned char const b = static_cast<unsigned char>(t[i]);
        bool const quoteOrSlash = b == '"' || b == '\\';
        bool const escaped =
            all ? (b < 0x20 || b > 0x7E || quoteOrSlash) : (b == '\n' || b == '\r' || quoteOrSlash);
        if (!escaped) {
            out.put(t[i]);
            continue;
        }
        char const code[4] = {'\\', 'x', impl::kHexDigitsUpper[b >> 4], impl::kHexDigitsUpper[b & 0xF]};
        out.put(code, 4);
    }
    return out.take();
}

String String::unescapeHex() const {
    char const* t = buf();
    std::uint64_t const n = len();
    if (n == 0) return String();
    TextOut out(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        if (t[i] != '\\' || t[i + 1] != 'x') {
            out.put(t[i]);
            continue;
        }
        int const hi = impl::hexValue(t[i + 2]);
        int const lo = hi < 0 ? -1 : impl::hexValue(t[i + 3]);
        if (lo < 0) {
            out.put('X'); // the 'x' and what follows are copied next
            continue;
        }
        out.put(static_cast<char>(hi * 16 + lo));
        i += 3;
    }
    return out.takeToNul();
}

String String::stripComments() const {
    char const* t = buf();
    std::uint64_t const n = len();
    if (n == 0) return String();
    TextOut out(n);
    std::uint64_t i = 0;
    while (i < n) {
        char const c = t[i];
        if (c == '"') {
            // Copied as it is, up to and including the closing quote.
            char const* close = static_cast<char const*>(std::memchr(t + i + 1, '"', n - i - 1));
            std::uint64_t const end = close ? static_cast<std::uint64_t>(close - t) + 1 : n;
            out.put(t + i, end - i);
            i = end;
        } else if (c == '/' && t[i + 1] == '/') {
            while (i < n && t[i] != '\n' && t[i] != '\r') ++i;
        } else if (c == '/' && t[i + 1] == '*') {
            // The search starts at the opening '*', so "/*/" is complete.
            std::uint64_t j = i + 1;
            while (j < n && !(t[j] == '*' && t[j + 1] == '/')) ++j;
            i = j < n ? j + 2 : n;
        } else {
            out.put(c);
            ++i;
        }
    }
    return out.take();
}

bool String::isSimpleCID(char const* text) {
    if (text == nullptr || !(isLetter(text[0]) || text[0] == '_')) return false;
    for (char const* p = text + 1; *p != '\0'; ++p)
        if (!cidByte(*p)) return false;
    return true;
}

bool String::isSimpleCID() const { return isSimpleCID(buf()); }

String String::toSimpleCID(String fallback) const {
    if (isEmpty()) return fallback.isEmpty() ? String("unnamed") : fallback.toSimpleCID(String("unnamed"));
    if (isSimpleCID()) return *this;
    char const* t = buf();
    std::uint64_t const n = len();
    TextOut out(n + 1);
    if (!(isLetter(t[0]) || t[0] == '_')) out.put('_');
    for (std::uint64_t i = 0; i < n; ++i) out.put(cidByte(t[i]) ? t[i] : '_');
    return out.take();
}

String String::removeAny(String chars, bool ignoreCase) const {
    bool drop[256] = {};
    for (char const* p = chars.buf(); *p != '\0'; ++p)
        drop[static_cast<unsigned char>(ignoreCase ? impl::ascii::fold(*p) : *p)] = true;
    char const* t = buf();
    std::uint64_t const n = len();
    if (n == 0) return String();
    TextOut out(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        char const key = ignoreCase ? impl::ascii::fold(t[i]) : t[i];
        if (!drop[static_cast<unsigned char>(key)]) out.put(t[i]);
    }
    return out.take();
}

} // namespace qv
