// qv::String: the library's immutable, reference-counted UTF-8 text.
//
// Positions and lengths count bytes. A String never holds a NUL byte and
// buf() never returns null. Bodies never change after construction, so handles
// may be shared freely; one handle is used by one thread at a time. Members
// report failure only through their results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qv/refcounted.h"

namespace qv {

namespace math {
struct Argb8;
struct ColorRef;
} // namespace math

struct BufRef;
class StringVector;

namespace impl {
class String;
struct StringAccess;
} // namespace impl

class String : public RefersTo<IRefCounted> {
public:
    class Utf16;
    class Utf32;

    // ---- Value and storage ----

    // An empty string on its own fresh body.
    String();
    // The bytes of `text` up to its first NUL, at most n of them when n > 0
    // (so `text` need not be terminated within n). Null or "" gives "".
    // String("a\0b", 3) -> "a".
    String(char const* text, std::size_t n = 0);
    String(std::nullptr_t) : String() {}
    // UTF-8 of a zero-terminated UTF-16 text; broken surrogates become U+FFFD.
    String(unsigned short const* utf16);
    // UTF-8 of a zero-terminated UTF-32 text; values above 0x10FFFF become U+FFFD.
    String(unsigned int const* utf32);
    // As the pointer forms, reading at most the view's length.
    String(Utf16 units);
    String(Utf32 units);
    // "true" or "false". A template so that no pointer ever converts to bool here.
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    String(B b) : String(b ? "true" : "false", 0) {}
    // The single byte c; empty when c is 0.
    String(char c);
    // n copies of c; empty when c is 0 or n is 0. Throws std::bad_alloc when
    // n bytes cannot be held.
    String(char c, unsigned long long n);

    // The NUL-terminated bytes; a static empty text when empty, never null.
    char const* buf() const;
    // Length in bytes.
    std::uint64_t len() const;
    // The hash cached at construction; 0 for the empty string.
    std::uint64_t hash() const;
    bool isEmpty() const;
    // The byte at i, or 0 at or past the end.
    char operator[](std::size_t i) const;

    String& operator=(char const* text);
    String& operator=(char c);

    // Concatenation; when one side is empty the result shares the other's body.
    String operator+(String const& other) const;
    String operator+(char const* text) const;
    String operator+(char c) const;
    String& operator+=(String const& other);
    String& operator+=(char const* text);
    String& operator+=(char c);
    String& operator<<(String const& other);
    String& operator<<(char const* text);
    String& operator<<(char c);
    // `out` shares this string's body.
    String& operator>>(String& out);

    // Equality; different cached hashes decide without reading bytes.
    bool operator==(String const& other) const;
    bool operator==(char const* text) const;
    // True for '\0' exactly when this string is empty.
    bool operator==(char c) const;
    bool operator!=(String const& other) const { return !(*this == other); }
    bool operator!=(char const* text) const { return !(*this == text); }
    bool operator!=(char c) const { return !(*this == c); }
    bool operator<(String const& other) const { return compare(other) < 0; }
    bool operator>(String const& other) const { return compare(other) > 0; }

    // -1, 0 or 1. Bytes compare as signed values, so UTF-8 sequences sort
    // before ASCII ("\xC3\xA9" < "a"); ignoreCase folds 'A'-'Z' only.
    int compare(String const& other, bool ignoreCase = false) const;
    int compareNoCase(String const& other) const { return compare(other, true); }
    // As above on NUL-terminated texts; null counts as "".
    static int compare(char const* a, char const* b, bool ignoreCase = false);
    static int compareNoCase(char const* a, char const* b) { return compare(a, b, true); }
    static int compare(char a, char b, bool ignoreCase = false);

    // 0 for null or "", else the hash a String of the same text caches.
    static std::uint64_t hash(char const* text);
    static bool isNull(char const* p) { return p == nullptr; }
    static bool isEmpty(char const* p) { return p != nullptr && *p == 0; }
    static bool isNullOrEmpty(char const* p) { return p == nullptr || *p == 0; }
    static bool isNull(char c) { return c == 0; }

    // ASCII character helpers; a char is taken as a byte.
    static bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
    static bool isLower(char c) { return c >= 'a' && c <= 'z'; }
    static char toUpper(char c) { return isLower(c) ? char(c - 32) : c; }
    static char toLower(char c) { return isUpper(c) ? char(c + 32) : c; }
    // Code-point case through utf8proc; a code point without case counts as
    // both upper and lower case: isUpper(0x4E2D) is true.
    static bool isUpper(unsigned int cp);
    static bool isLower(unsigned int cp);
    static unsigned int toUpper(unsigned int cp);
    static unsigned int toLower(unsigned int cp);
    // Other integers: one-byte types are characters, wider ones code points.
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                            !std::is_same_v<I, char> && !std::is_same_v<I, unsigned int>,
                                        int> = 0>
    static auto isUpper(I c) { return isUpper(caseArg(c)); }
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                            !std::is_same_v<I, char> && !std::is_same_v<I, unsigned int>,
                                        int> = 0>
    static auto isLower(I c) { return isLower(caseArg(c)); }
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                            !std::is_same_v<I, char> && !std::is_same_v<I, unsigned int>,
                                        int> = 0>
    static auto toUpper(I c) { return toUpper(caseArg(c)); }
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                            !std::is_same_v<I, char> && !std::is_same_v<I, unsigned int>,
                                        int> = 0>
    static auto toLower(I c) { return toLower(caseArg(c)); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHexDigit(char c) {
        return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    // c - '0' without any check: toDigit('a') is 49.
    static int toDigit(char c) { return c - '0'; }
    // 0-15 for a hexadecimal digit of either case, 0 for anything else.
    static int toHexDigit(char c);
    // Two lowercase hexadecimal digits: toHex(0xAB) is "ab".
    static String toHex(unsigned char b);
    static bool isLetter(char c) { return isUpper(c) || isLower(c); }
    static bool isSpace(char c) { return c == ' '; }
    // '\t', '\n', '\r' or ' ' (not '\v' or '\f').
    static bool isWhitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
    static bool isPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

private:
    friend struct impl::StringAccess;
    struct FromBody {};
    // Takes the first reference on a body built elsewhere.
    String(impl::String* b, FromBody);
    template <class I>
    static auto caseArg(I c) {
        if constexpr (sizeof(I) == 1)
            return static_cast<char>(c);
        else
            return static_cast<unsigned int>(c);
    }

public:
    // ---- end of value and storage ----

    // ---- Search, slicing, trimming, replacing and splitting ----

    // ---- end of search ----

    // ---- Natural order and trailing numbers ----

    // ---- end of natural order ----

    // ---- Text transformations ----

    // Words split at lower-to-upper changes ("myName" -> "My Name"), runs of
    // spaces collapsed and the first letter of each word upper-cased; nothing
    // is lower-cased. The flag is not read.
    String titleCased(bool = false) const;
    // As titleCased, but only the first letter is upper-cased:
    // "myName isHere" -> "My Name is Here". The flag is not read.
    String sentenceCased(bool = false) const;
    // word when n is 1, else word + "s"; "" for a null or empty word. Floating
    // values count as 1 when they round (halves away from zero) to 1.
    static String pluralize(char const* word, long long n);
    static String pluralize(char const* word, signed char n);
    static String pluralize(char const* word, unsigned char n);
    static String pluralize(char const* word, int n);
    static String pluralize(char const* word, unsigned int n);
    static String pluralize(char const* word, long n);
    static String pluralize(char const* word, unsigned long n);
    static String pluralize(char const* word, unsigned long long n);
    static String pluralize(char const* word, float n);
    static String pluralize(char const* word, double n);
    String pluralize(long long n) const;
    String pluralize(signed char n) const;
    String pluralize(unsigned char n) const;
    String pluralize(int n) const;
    String pluralize(unsigned int n) const;
    String pluralize(long n) const;
    String pluralize(unsigned long n) const;
    String pluralize(unsigned long long n) const;
    String pluralize(float n) const;
    String pluralize(double n) const;
    // A backslash before every '"' and '\\'.
    String escape() const;
    // Backslash + '\\' or '"' becomes that second byte; other backslashes stay.
    String unescape() const;
    // Selected bytes as "\xHH" (uppercase digits): with all, every byte outside
    // 0x20..0x7E plus '"' and '\\'; without, only '\n', '\r', '"' and '\\'.
    // The second flag is not read.
    String escapeHex(bool all = false, bool = false) const;
    // "\xHH" (either case) becomes the byte; a "\x" without two digits becomes
    // "Xx": "\xZZ" -> "XxZZ".
    String unescapeHex() const;
    // The text without // and /* */ comments outside double-quoted strings;
    // line breaks stay. "/*/" is a whole comment.
    String stripComments() const;
    // True when text is not null and matches [A-Za-z_][A-Za-z0-9_]*.
    static bool isSimpleCID(char const* text);
    bool isSimpleCID() const;
    // This string when it is an identifier; else "_" before a leading
    // non-letter and every other byte '_': "9lives" -> "_9lives". An empty
    // string gives fallback made an identifier, or "unnamed".
    String toSimpleCID(String fallback = String()) const;
    // The text without every byte found in chars (ASCII case folded when
    // ignoreCase).
    String removeAny(String chars, bool ignoreCase = false) const;

    // ---- end of text transformations ----

    // ---- Unicode and case mapping ----

    // ---- end of unicode ----

    // ---- Formatting ----

    // ---- end of formatting ----

    // ---- Parsing ----

    // ---- end of parsing ----
};

// ---- Free functions: value and storage ----

// ---- Free functions: formatting ----

// ---- Free functions: parsing ----

} // namespace qv

// ---- Unicode views and iterator ----

// ---- end of unicode views ----
