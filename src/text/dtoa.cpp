#include "text/dtoa.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <fast_float/fast_float.h>

#include "qv/string.h"

namespace qv::impl {

namespace {

// The "C" locale's isspace, without asking the locale.
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// from_chars reports a hexadecimal float out of range without a value; strtod
// gives inf on overflow and 0 on underflow. Decide which from the binary
// exponent of the leading digit: digits before the point add 4 bits each,
// zeros after it take 4 away, 'p' adds its own.
template <class T>
T hexOutOfRange(char const* digits, char const* stop) {
    long long bits = 0;
    char const* p = digits;
    while (p < stop && *p == '0') ++p;
    bool leading = true;
    for (; p < stop && qv::String::isHexDigit(*p); ++p) bits += 4, leading = false;
    if (p < stop && *p == '.') {
        ++p;
        for (; leading && p < stop && *p == '0'; ++p) bits -= 4;
    }
    while (p < stop && *p != 'p' && *p != 'P') ++p;
    if (p < stop) {
        ++p;
        bool neg = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        long long e = 0;
        for (; p < stop && *p >= '0' && *p <= '9'; ++p)
            if (e < (1LL << 40)) e = e * 10 + (*p - '0');
        bits += neg ? -e : e;
    }
    return bits > 0 ? std::numeric_limits<T>::infinity() : T(0);
}

// The shared reader of both widths: each converts the accepted text once,
// straight to T, so a float is never a rounded double.
template <class T>
T readNumber(char const* text, std::size_t len, char** end) {
    auto setEnd = [end](char const* p) {
        if (end) *end = const_cast<char*>(p);
    };
    if (!text) {
        setEnd(text);
        return T(0);
    }
    char const* p = text;
    while (isCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // After our own sign the converters must not see a second one.
    if (*p == '+' || *p == '-') {
        setEnd(text);
        return T(0);
    }
    char const* const last = text + len;
    T value = T(0);

    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        (qv::String::isHexDigit(p[2]) || (p[2] == '.' && qv::String::isHexDigit(p[3])))) {
        auto r = std::from_chars(p + 2, last, value, std::chars_format::hex);
        if (r.ec == std::errc::result_out_of_range) value = hexOutOfRange<T>(p + 2, r.ptr);
        setEnd(r.ptr);
        return negative ? -value : value;
    }

    // fast_float rounds correctly, never reads the locale, ignores an 'e' that
    // has no digits and gives inf on overflow, as strtod does.
    auto r = fast_float::from_chars(p, last, value);
    if (r.ec != std::errc()) {
        setEnd(text);
        return T(0);
    }
    setEnd(r.ptr);
    return negative ? -value : value;
}

} // namespace

double dtoa_strtod(char const* text, char** end) {
    return dtoa_strtod(text, text ? std::strlen(text) : 0, end);
}

double dtoa_strtod(char const* text, std::size_t len, char** end) {
    return readNumber<double>(text, len, end);
}

float dtoa_strtof(char const* text, std::size_t len, char** end) { return readNumber<float>(text, len, end); }

} // namespace qv::impl
