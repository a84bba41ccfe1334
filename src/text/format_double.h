// The fixed-decimals text of a double, shared by String::format and the text
// builder so both write the same bytes without an intermediate String.
#pragma once

#include <cstddef>

namespace qv::impl {

// Room that formatDoubleText needs: -DBL_MAX with 24 decimals is 335 bytes.
constexpr std::size_t kDoubleTextMax = 512;

// Writes x in fixed notation with `decimals` digits (clamped to 0..24) into
// out, trimmed: the last digit goes when the one before it is 0 (1.05, 2 ->
// "1"), then trailing zeros and a bare point. Never reads the locale.
// Returns the length (at least 1); out is not NUL-terminated.
std::size_t formatDoubleText(char* out, double x, int decimals);

} // namespace qv::impl
