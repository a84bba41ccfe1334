// Locale-free, correctly rounded decimal-to-double and decimal-to-float
// conversion.
//
// dtoa_strtod reads the longest prefix of text that strtod would read in the
// "C" locale and returns its correctly rounded double; dtoa_strtof does the
// same for strtof and float. It never consults or
// changes the process locale, never touches errno, and is safe on any thread.
#pragma once

#include <cmath>
#include <cstddef>
#include <system_error>

#include <fast_float/fast_float.h>

namespace qv::impl {

// The double of the number at the start of text, strtod-style: leading
// whitespace, an optional '+' or '-', then a decimal number with an optional
// exponent, "inf"/"infinity", "nan"/"nan(...)" or a hexadecimal float "0x1.8p3".
// "1.5e" -> 1.5 (the exponent needs a digit); "-" -> 0 with nothing read;
// "1e999" -> inf. When end is not null it receives the first byte not read
// (text itself when nothing was read).
double dtoa_strtod(char const* text, char** end);

// The same for a text of known length len (text[len] must be NUL), without
// the strlen.
double dtoa_strtod(char const* text, std::size_t len, char** end);

// The float form: the text rounded once, straight to float (a double rounded
// to float would be off by one unit near the halfway points between floats).
float dtoa_strtof(char const* text, std::size_t len, char** end);

// The fast path for callers that take a text only when it is one number:
// true, with *out set, when all len bytes form a plain finite decimal number
// ("-1.5e3", ".5"; no sign '+', spaces, words or hexadecimal). On false, *out
// is unchanged and the caller decides with dtoa_strtod or dtoa_strtof.
// Inline, so the hot parse needs no call of its own. T is float or double.
template <class T>
inline bool dtoa_wholeDecimal(char const* text, std::size_t len, T* out) {
    T value = T(0);
    auto r = fast_float::from_chars(text, text + len, value);
    // A number read to the end by the decimal grammar holds only digits,
    // '-', '.', 'e', 'E' and '+'; inf and nan also come from words.
    if (r.ec != std::errc() || r.ptr != text + len || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

} // namespace qv::impl
