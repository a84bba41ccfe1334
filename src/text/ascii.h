// ASCII byte helpers of the text modules (never installed): one home for case
// folding, so every comparison, search and transformation folds as the public
// String::toLower(char) does. A char is taken as a byte; only 'A'-'Z' and
// 'a'-'z' have case. No state, any thread.
#pragma once

#include "qv/string.h"

namespace qv::impl::ascii {

inline bool isUpper(char c) { return qv::String::isUpper(c); }
inline bool isLower(char c) { return qv::String::isLower(c); }
inline bool isLetter(char c) { return qv::String::isLetter(c); }
inline bool isDigit(char c) { return qv::String::isDigit(c); }

// 'A'-'Z' become 'a'-'z'; every other byte is itself.
inline char fold(char c) { return qv::String::toLower(c); }
inline char toUpper(char c) { return qv::String::toUpper(c); }

// The byte folded, as a signed value: for orders that take bytes as signed.
inline int foldedSigned(unsigned char c) { return static_cast<signed char>(fold(static_cast<char>(c))); }

} // namespace qv::impl::ascii
