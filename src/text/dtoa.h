// Locale-free, correctly rounded decimal-to-double conversion.
//
// dtoa_strtod reads the longest prefix of text that strtod would read in the
// "C" locale and returns its correctly rounded double. It never consults or
// changes the process locale, never touches errno, and is safe on any thread.
#pragma once

#include <cstddef>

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

// The fast path for callers that take a text only when it is one number:
// true, with *out set, when all len bytes form a plain finite decimal number
// ("-1.5e3", ".5"; no sign '+', spaces, words or hexadecimal). On false, *out
// is unchanged and the caller decides with dtoa_strtod.
bool dtoa_wholeDecimal(char const* text, std::size_t len, double* out);

} // namespace qv::impl
