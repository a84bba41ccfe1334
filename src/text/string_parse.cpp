// Parsing of values from qv::String text.
//
// Nothing here reads or changes the process locale: the decimal conversion is
// locale-free, so no lock is needed either. Integer parsing wraps instead of
// failing and reports narrowing as a log warning.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "qv/log.h"
#include "qv/math.h"
#include "qv/string.h"
#include "text/dtoa.h"
#include "text/string_body.h"

namespace qv {

namespace {

// The name that the narrowing warning prints for each integer type.
template <class T>
constexpr char const* typeName();
template <>
constexpr char const* typeName<signed char>() {
    return "Int8";
}
template <>
constexpr char const* typeName<short>() {
    return "Int16";
}
template <>
constexpr char const* typeName<int>() {
    return "Int32";
}
template <>
constexpr char const* typeName<long long>() {
    return "Int64";
}
template <>
constexpr char const* typeName<unsigned char>() {
    return "UInt8";
}
template <>
constexpr char const* typeName<unsigned short>() {
    return "UInt16";
}
template <>
constexpr char const* typeName<unsigned int>() {
    return "UInt32";
}
template <>
constexpr char const* typeName<unsigned long long>() {
    return "UInt64";
}

// Digits of T's largest value in the radix: more digits than this is narrowing.
template <class T>
constexpr std::size_t numCharsFor(String::Radix radix) {
    return radix == String::Radix::Dec ? std::numeric_limits<T>::digits10 + 1 : 2 * sizeof(T);
}

bool isIntSuffix(char c) { return c == 'L' || c == 'U' || c == 'l' || c == 'u'; }

// Bytes a floating-point text may hold: digits and "+-.AEFINaefin".
struct FloatChars {
    bool ok[256] = {};
    constexpr FloatChars() {
        for (char c = '0'; c <= '9'; ++c) ok[static_cast<unsigned char>(c)] = true;
        for (char const* p = "+-.AEFINaefin"; *p; ++p) ok[static_cast<unsigned char>(*p)] = true;
    }
};
constexpr FloatChars kFloatChars;

// Accepts any order of the allowed bytes; what the conversion makes of the
// text ("1-2" -> 1) is its own business. T is float or double, each read
// straight from the text.
template <class T>
bool parseReal(String const& text, T& out) {
    impl::String const* body = impl::bodyOf(text);
    char const* const s = body->buf();
    std::size_t const n = body->len();
    if (n == 0) return false;
    // A plain number holds allowed bytes only, so the byte test is moot.
    if (impl::dtoa_wholeDecimal(s, n, &out)) return true;
    for (std::size_t i = 0; i < n; ++i)
        if (!kFloatChars.ok[static_cast<unsigned char>(s[i])]) return false;
    if constexpr (std::is_same_v<T, float>)
        out = impl::dtoa_strtof(s, n, nullptr);
    else
        out = impl::dtoa_strtod(s, n, nullptr);
    return true;
}

// Two's complement negation modulo T's width when negative.
template <class T>
T wrapTo(std::uint64_t value, bool negative) {
    using U = std::make_unsigned_t<T>;
    U const v = static_cast<U>(value);
    return static_cast<T>(negative ? static_cast<U>(U(0) - v) : v);
}

// Out of line and cold, so the hot parse keeps no String temporary or its
// clean-up: "Narrowed 0300 to UInt8 (44).", the value as format() writes it.
template <class T>
[[gnu::noinline, gnu::cold]] void warnNarrowed(char const* text, T value, String::Radix radix) {
    logWarning("Narrowed %s to %s (%s).", text, typeName<T>(), String::format(value, radix).buf());
}

// Hexadecimal: optional '-', suffix letters dropped, optional "0x", then hex
// digits only; the value keeps the low bits. s is NUL-terminated at len, so
// the warning quotes it whole.
template <class T>
bool parseIntHex(char const* s, std::size_t len, T& out) {
    out = 0;
    if (!s || len == 0) return false;
    std::size_t b = 0;
    bool const negative = s[0] == '-';
    if (negative) b = 1;
    std::size_t e = len;
    while (e > b && isIntSuffix(s[e - 1])) --e;
    if (e - b >= 2 && s[b] == '0' && (s[b + 1] == 'x' || s[b + 1] == 'X')) b += 2;
    std::uint64_t value = 0;
    for (std::size_t i = b; i < e; ++i) {
        if (!String::isHexDigit(s[i])) return false;
        value = value << 4 | static_cast<std::uint64_t>(String::toHexDigit(s[i]));
    }
    out = wrapTo<T>(value, negative);
    if (e - b > numCharsFor<T>(String::Radix::Hex)) warnNarrowed(s, out, String::Radix::Hex);
    return true;
}

// Decimal: optional '-', digits, suffix letters dropped; wraps modulo T's
// width. A rest of exactly "0x" + every hex digit of T goes the hex way.
template <class T>
bool parseIntDec(String const& text, T& out) {
    out = 0;
    impl::String const* body = impl::bodyOf(text);
    char const* s = body->buf();
    std::size_t const len = body->len();
    if (len == 0) return false;
    std::size_t b = 0;
    bool const negative = s[0] == '-';
    if (negative) b = 1;
    std::size_t e = len;
    while (e > b && isIntSuffix(s[e - 1])) --e;
    if (e - b == 2 + 2 * sizeof(T) && s[b] == '0' && (s[b + 1] == 'x' || s[b + 1] == 'X'))
        return parseIntHex<T>(s + b + 2, len - b - 2, out); // the sign is not applied here
    std::uint64_t value = 0; // modulo 2^64 keeps every narrower width's residue
    for (std::size_t i = b; i < e; ++i) {
        unsigned const digit = static_cast<unsigned char>(s[i]) - unsigned('0');
        if (digit > 9) return false;
        value = value * 10 + digit;
    }
    out = wrapTo<T>(value, negative);
    if (e - b > numCharsFor<T>(String::Radix::Dec)) warnNarrowed(s, out, String::Radix::Dec);
    return true;
}

template <class T>
bool parseInt(String const& text, T& out, String::Radix radix) {
    if (radix == String::Radix::Dec) return parseIntDec(text, out);
    impl::String const* body = impl::bodyOf(text);
    return parseIntHex(body->buf(), body->len(), out);
}

// long and unsigned long are the 64-bit types here; they parse as those.
template <class Wide, class T>
bool parseVia(String const& text, T& out, String::Radix radix) {
    static_assert(sizeof(Wide) == sizeof(T), "forwarding needs equal widths");
    Wide wide = 0;
    bool const ok = parseInt(text, wide, radix);
    out = static_cast<T>(wide);
    return ok;
}

template <class Colour>
bool parseColour(String const& text, Colour& out) {
    unsigned int word = 0;
    bool const ok = parseIntHex(text.buf(), text.len(), word);
    out = Colour::fromWord(word);
    return ok;
}

bool equalsNoCase(char const* s, std::size_t n, char const* word) {
    std::size_t const wn = std::strlen(word);
    if (n != wn) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (String::toLower(s[i]) != word[i]) return false;
    return true;
}

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

bool String::parse(String const& text, bool& out) {
    char const* s = text.buf();
    std::size_t b = 0, e = text.len();
    while (b < e && isTrimmed(s[b])) ++b;
    while (e > b && isTrimmed(s[e - 1])) --e;
    static char const* const words[] = {"true", "yes", "on", "1", "false", "no", "off", "0"};
    for (int i = 0; i < 8; ++i) {
        if (equalsNoCase(s + b, e - b, words[i])) {
            out = i < 4;
            return true;
        }
    }
    return false;
}

bool String::parse(String const& text, char& out) {
    if (text.len() != 1) return false;
    out = text.buf()[0];
    return true;
}

bool String::parse(String const& text, float& out) { return parseReal(text, out); }

bool String::parse(String const& text, double& out) { return parseReal(text, out); }

bool String::parse(String const& text, signed char& out, Radix r) { return parseInt(text, out, r); }
bool String::parse(String const& text, short& out, Radix r) { return parseInt(text, out, r); }
bool String::parse(String const& text, int& out, Radix r) { return parseInt(text, out, r); }
bool String::parse(String const& text, long& out, Radix r) { return parseVia<long long>(text, out, r); }
bool String::parse(String const& text, long long& out, Radix r) { return parseInt(text, out, r); }
bool String::parse(String const& text, unsigned char& out, Radix r) { return parseInt(text, out, r); }
bool String::parse(String const& text, unsigned short& out, Radix r) { return parseInt(text, out, r); }
bool String::parse(String const& text, unsigned int& out, Radix r) { return parseInt(text, out, r); }
bool String::parse(String const& text, unsigned long& out, Radix r) {
    return parseVia<unsigned long long>(text, out, r);
}
bool String::parse(String const& text, unsigned long long& out, Radix r) { return parseInt(text, out, r); }

bool String::parse(String const& text, math::Argb8& out) { return parseColour(text, out); }
bool String::parse(String const& text, math::ColorRef& out) { return parseColour(text, out); }

// ---- Stream-style parsing ----

template <class T>
static String& parseInto(String& self, T& out) {
    String::parse(self, out);
    return self;
}

String& String::operator>>(char& out) { return parseInto(*this, out); }
String& String::operator>>(bool& out) { return parseInto(*this, out); }
String& String::operator>>(signed char& out) { return parseInto(*this, out); }
String& String::operator>>(unsigned char& out) { return parseInto(*this, out); }
String& String::operator>>(short& out) { return parseInto(*this, out); }
String& String::operator>>(unsigned short& out) { return parseInto(*this, out); }
String& String::operator>>(int& out) { return parseInto(*this, out); }
String& String::operator>>(unsigned int& out) { return parseInto(*this, out); }
String& String::operator>>(long& out) { return parseInto(*this, out); }
String& String::operator>>(unsigned long& out) { return parseInto(*this, out); }
String& String::operator>>(long long& out) { return parseInto(*this, out); }
String& String::operator>>(unsigned long long& out) { return parseInto(*this, out); }
String& String::operator>>(float& out) { return parseInto(*this, out); }
String& String::operator>>(double& out) { return parseInto(*this, out); }

} // namespace qv
