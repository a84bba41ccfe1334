// Hexadecimal digits for the codecs, String's character helpers, number
// formatting and the escapes (never installed); the two-digit forms of every
// byte are the public qv::hexMap (compress.h). Constant tables, any thread.
#pragma once

namespace qv::impl {

inline constexpr char kHexDigitsLower[] = "0123456789abcdef";
inline constexpr char kHexDigitsUpper[] = "0123456789ABCDEF";

// The value of every byte as a hexadecimal digit of either case: `value` is
// 0 for a byte that is none, and `digit` says which bytes are digits.
struct HexValues {
    unsigned char value[256] = {};
    bool digit[256] = {};
    constexpr HexValues() {
        for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<unsigned char>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<unsigned char>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<unsigned char>(c - 'A' + 10);
        for (int c = 0; c < 256; ++c) digit[c] = value[c] != 0 || c == '0';
    }
};
inline constexpr HexValues kHexValues;

// 0-15 for a hexadecimal digit, 0 for any other byte (String::toHexDigit).
inline int hexValueOrZero(unsigned char c) { return kHexValues.value[c]; }

// 0-15 for a hexadecimal digit, -1 for any other byte.
inline int hexValue(char c) {
    unsigned char const b = static_cast<unsigned char>(c);
    return kHexValues.digit[b] ? kHexValues.value[b] : -1;
}

} // namespace qv::impl
