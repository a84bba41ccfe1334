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
#include <utility>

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
    String(String const&) = default;
    String& operator=(String const&) = default;
    // Exchanges bodies: the source keeps a valid (unspecified) text and no
    // count changes.
    String& operator=(String&& other) noexcept {
        std::swap(body, other.body);
        return *this;
    }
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
    // Folding is ASCII only; the byte 0 is never found. Positions are bytes.

    // First position >= start holding c, or -1.
    int find(char c, bool ignoreCase = false, std::size_t start = 0) const;
    // First position >= start where s occurs, or -1 (also for an empty s).
    // A position beyond the int range is reported as -1.
    int find(String const& s, bool ignoreCase = false, std::size_t start = 0) const;
    // Last position <= len - 1 - offset holding c, or -1.
    int rfind(char c, bool ignoreCase = false, std::size_t offset = 0) const;
    // Last position p <= len - 1 - offset where s occurs whole, or -1.
    // "abab".rfind("ab", false, 1) -> 2: offset limits where a match starts.
    int rfind(String const& s, bool ignoreCase = false, std::size_t offset = 0) const;
    bool contains(char c, bool ignoreCase = false) const;
    // False for an empty s.
    bool contains(String const& s, bool ignoreCase = false) const;
    // Whether the text begins / ends with s; false when either is empty.
    bool startsWith(String const& s, bool ignoreCase = false) const;
    bool endsWith(String const& s, bool ignoreCase = false) const;

    // At most n bytes from min(pos, len); a too large n means the rest.
    String substring(std::size_t pos, std::size_t n = SIZE_MAX) const;
    String left(std::size_t n) const;
    String right(std::size_t n) const;
    // The bytes before / after the first / last c, keeping that c when
    // inclusive; "" when c does not occur. "a/b/c".fromLast('/', true) -> "/c".
    String toFirst(char c, bool inclusive = false) const;
    String toLast(char c, bool inclusive = false) const;
    String fromFirst(char c, bool inclusive = false) const;
    String fromLast(char c, bool inclusive = false) const;

    // Without leading / trailing '\t', '\n', '\r' and ' ' (not '\v').
    String trim(bool atStart = true, bool atEnd = true) const;
    String trimStart() const { return trim(true, false); }
    String trimEnd() const { return trim(false, true); }
    // Without the leading bytes found in startSet and the trailing bytes found
    // in endSet; an empty endSet means startSet.
    String trimChars(String const& startSet, String const& endSet = String()) const;
    // Strips the bytes of set from both ends: "//a//".trimCharsStart("/") -> "a".
    String trimCharsStart(String const& set) const { return trimChars(set, String()); }
    // Strips the bytes of set from the end only.
    String trimCharsEnd(String const& set) const { return trimChars(String(), set); }

    // Every non-overlapping match of from replaced by to, left to right. With
    // repeat, passes go on until none matches, unless to contains from (then
    // one pass), and never more than the original length + 1 passes.
    // "aaaa".replace("aa", "a") -> "a". Shares this body when nothing can match.
    String replace(String const& from, String const& to, bool repeat = true, bool ignoreCase = false) const;
    // Every byte from replaced by to; a to of 0 deletes it.
    String replace(char from, char to, bool repeat = true, bool ignoreCase = false) const;
    String remove(String const& s, bool repeat = true, bool ignoreCase = false) const;
    String remove(char c, bool ignoreCase = false) const;
    // Without the first / last occurrence of s; this very string (its body)
    // when s is empty or absent.
    String removeFirst(String const& s, bool ignoreCase = false) const;
    String removeLast(String const& s, bool ignoreCase = false) const;

    // The non-empty segments between separators; a sep of 0 gives one element
    // per byte, the empty string gives [""]. ",a,,b," -> ["a", "b"].
    StringVector split(char sep, bool skipEmpty = true, bool ignoreCase = false) const;

    // ---- end of search ----

    // ---- Natural order and trailing numbers ----

    // ---- end of natural order ----

    // ---- Text transformations ----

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
