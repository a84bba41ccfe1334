// qv::String: the library's immutable, reference-counted UTF-8 text.
//
// Positions and lengths count bytes. A String never holds a NUL byte and
// buf() never returns null. Bodies never change after construction, so handles
// may be shared freely; one handle is used by one thread at a time. Members
// report failure only through their results; a failed allocation throws
// std::bad_alloc and never leaves a length without its bytes, except in
// format/formatv, which give an empty String when their temporary buffer
// cannot be allocated.
//
//   qv::String name = qv::String("  Report.TXT ").trim();
//   if (name.endsWith(".txt", true)) name = name.left(name.len() - 4);
//   qv::String line = qv::String::format("%s: %d pages", name.buf(), 12); // "Report: 12 pages"
//   double scale = 1.0;
//   bool ok = qv::String::parse(qv::String("1.25"), scale);              // true, 1.25
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "qv/config.h"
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

    // ---- Value and storage (string.cpp) ----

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
    static auto isUpper(I c) {
        return isUpper(caseArg(c));
    }
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                            !std::is_same_v<I, char> && !std::is_same_v<I, unsigned int>,
                                        int> = 0>
    static auto isLower(I c) {
        return isLower(caseArg(c));
    }
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                            !std::is_same_v<I, char> && !std::is_same_v<I, unsigned int>,
                                        int> = 0>
    static auto toUpper(I c) {
        return toUpper(caseArg(c));
    }
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> &&
                                            !std::is_same_v<I, char> && !std::is_same_v<I, unsigned int>,
                                        int> = 0>
    static auto toLower(I c) {
        return toLower(caseArg(c));
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    // c - '0' without any check: toDigit('a') is 49. Bytes count as signed on
    // every platform.
    static int toDigit(char c) { return static_cast<signed char>(c) - '0'; }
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

    // ---- Search, slicing, trimming, replacing and splitting (string_search.cpp) ----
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
    // A pointer never stands in for the flags: s.trim("/") does not compile
    // (trimChars takes the sets).
    template <class P>
    String trim(P const*, bool = true) const = delete;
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
    // repeat, passes go on until none matches, unless to contains from or is
    // longer than it (then one pass: more would multiply the text), and never
    // more than the original length + 1 passes.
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

    // ---- Natural order and trailing numbers (natural.cpp) ----

    // Splits off a trailing run of decimal digits: false (base a copy of the
    // text, seq all bits set) when the text does not end in a digit. The
    // value wraps modulo 2^64; more than 20 digits also log a narrowing warning.
    // "frame12" -> base "frame", seq 12; "12" -> base "", seq 12.
    bool splitSeq(String& base, unsigned long long& seq) const;
    bool splitSeq(String& base, unsigned long& seq) const;
    // The text without its trailing number, or this string itself.
    String seqBase() const;
    // The trailing number, or the largest 64-bit value when there is none.
    std::uint64_t seqValue() const;
    // -1, 0 or 1: texts trimmed of ' ', '\t', '\r', '\n'; equal ignoring ASCII
    // case gives 0; names with the same base (case-sensitive) compare by their
    // trailing numbers; a bare name sorts before its numbered forms; otherwise
    // compareNoCase decides. "frame9" < "frame10", "a007" == "a7".
    // Not transitive across mixed forms ("a2" < "a10" < "a1b" < "a2").
    int compareNatural(String other) const;
    // The same on NUL-terminated texts; null counts as "".
    static int compareNatural(char const* a, char const* b);

    // ---- end of natural order ----

    // ---- Text transformations (text_transform.cpp) ----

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
    // A pointer never stands in for a flag: s.titleCased("x") does not compile.
    template <class P>
    String titleCased(P const*) const = delete;
    template <class P>
    String sentenceCased(P const*) const = delete;
    template <class P>
    String escapeHex(P const*, bool = false) const = delete;
    template <class P>
    String escapeHex(bool, P const*) const = delete;
    template <class P>
    String removeAny(String, P const*) const = delete;

    // ---- end of text transformations ----

    // ---- Unicode and case mapping (unicode.cpp) ----
    //
    // Every byte that does not start a valid UTF-8 sequence decodes as one
    // U+FFFD, so decoding never fails; the per-code-point forms (ascii false)
    // write it back as EF BF BD, the ASCII forms copy such bytes unchanged.

    // The UTF-16 / UTF-32 units of every code point, then one unit 0.
    Utf16 toUtf16() const;
    Utf32 toUtf32() const;
    // Copies those units (the final 0 included) to dst when it is not null;
    // returns their number either way, so a null dst asks for the size.
    std::uint64_t toUtf16(unsigned short* dst) const;
    std::uint64_t toUtf32(unsigned int* dst) const;
    // Number of code points (each invalid byte counts as one).
    std::uint64_t ulen() const;
    // Whether the whole text is valid UTF-8 (true for "").
    bool isValidUtf8() const;
    // A new string with each invalid byte replaced by EF BF BD.
    String cleanUtf8() const;
    // Case mapping of ASCII letters only (other bytes untouched), or of every
    // code point. The byte length may change: U+0130 lowers to "i".
    String toUpper(bool ascii) const;
    String toLower(bool ascii) const;
    // The same applied to the first character only.
    String capitalized(bool ascii) const;
    String uncapitalized(bool ascii) const;
    // Bytes (ascii) or code points in reverse order.
    String reverse(bool ascii) const;
    // A pointer never stands in for the flag: s.toUpper("x") does not compile.
    template <class P>
    String toUpper(P const*) const = delete;
    template <class P>
    String toLower(P const*) const = delete;
    template <class P>
    String capitalized(P const*) const = delete;
    template <class P>
    String uncapitalized(P const*) const = delete;
    template <class P>
    String reverse(P const*) const = delete;

    // ---- end of unicode ----

    // ---- Formatting (string_format.cpp) ----
    // Number, duration and time texts are ASCII and never depend on the
    // process locale, which nothing here reads or changes (only the printf-style
    // format/formatv follow it, as printf does). Results are new Strings;
    // nothing here logs or fails beyond returning an empty String. Any thread.

    // Integer text form: Dec is decimal, any other value hexadecimal with "0x".
    enum class Radix : std::int32_t { Dec = 0, Hex = 1 };

    // The decimal text of v; a signed char is a number: String((signed char)65)
    // is "65" while String('A') is "A". Implicit, so that an int passed where
    // a String is expected is its number, not a char.
    String(signed char v);
    String(short v);
    String(int v);
    String(long v);
    String(long long v);
    String(unsigned char v);
    String(unsigned short v);
    String(unsigned int v);
    String(unsigned long v);
    String(unsigned long long v);
    // format(x): 6 decimals for float, 12 for double, trailing zeros trimmed.
    String(float x);
    String(double x);

    // Appends the text of String(v) (or "true"/"false"); returns *this.
    String& operator<<(bool v);
    String& operator<<(signed char v);
    String& operator<<(unsigned char v);
    String& operator<<(short v);
    String& operator<<(unsigned short v);
    String& operator<<(int v);
    String& operator<<(unsigned int v);
    String& operator<<(long v);
    String& operator<<(unsigned long v);
    String& operator<<(long long v);
    String& operator<<(unsigned long long v);
    String& operator<<(float v);
    String& operator<<(double v);
    // A pointer other than a text never appends "true": s << (void*)p does
    // not compile. (char const* still takes the text form, which wins.)
    template <class P>
    String& operator<<(P const*) = delete;

    // printf-style text in the process's own locale; empty for a null or empty
    // format, when vsnprintf fails (a negative length) or when the temporary
    // buffer of a long text cannot be allocated: this failure gives "" rather
    // than std::bad_alloc. The text ends at its first NUL: format("a%cb", 0) -> "a".
    static String format(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);
    static String formatv(char const* fmt, va_list args) QV_PRINTF_LIKE(1, 0);

    // "true" or "false". Only a bool: format((void*)p) does not compile.
    static String format(bool b);
    template <class P>
    static String format(P const*) = delete;
    // The one-byte text of c; empty for '\0'.
    static String format(char c);
    // Fixed notation with the given decimals (clamped to 0..24; 6 for float
    // and 12 for double by default), then trimmed: a last decimal after a '0'
    // is dropped, then trailing zeros and the point.
    // format(1.05, 2) -> "1", format(100.0) -> "100", format(-0.0) -> "-0".
    static String format(float x);
    static String format(float x, int decimals);
    static String format(double x);
    static String format(double x, int decimals);

    // Decimal, or "0x" and hexadecimal digits without leading zeros: lowercase
    // with the sign after the prefix for signed types (-31 -> "0x-1f"),
    // uppercase for unsigned types (255u -> "0xFF").
    static String format(signed char v, Radix radix = Radix::Dec);
    static String format(short v, Radix radix = Radix::Dec);
    static String format(int v, Radix radix = Radix::Dec);
    static String format(long v, Radix radix = Radix::Dec);
    static String format(long long v, Radix radix = Radix::Dec);
    static String format(unsigned char v, Radix radix = Radix::Dec);
    static String format(unsigned short v, Radix radix = Radix::Dec);
    static String format(unsigned int v, Radix radix = Radix::Dec);
    static String format(unsigned long v, Radix radix = Radix::Dec);
    static String format(unsigned long long v, Radix radix = Radix::Dec);

    // The colour's 32-bit word (first byte least significant) as "0x" and
    // uppercase hexadecimal digits.
    static String format(math::Argb8 c);
    static String format(math::ColorRef c);

    // Durations from the largest non-zero unit down: formatSeconds(3725, false)
    // -> "1h 2m 5s", (3725, true) -> "1:2:5", (0, false) -> "0s". Hours are not
    // reduced modulo 24; every number is printed as 32-bit unsigned.
    static String formatSeconds(unsigned long long seconds, bool colons);
    // formatMilliSeconds(61001, false) -> "1m 1s 1ms".
    static String formatMilliSeconds(unsigned long long ms, bool colons);
    // Microseconds follow the point without leading zeros: 4005 -> "4.5ms";
    // below a millisecond the unit is "\u03bcs": 999 -> "999\u03bcs".
    static String formatMicroSeconds(unsigned long long us, bool colons);
    // A pointer never stands in for the colons flag.
    template <class P>
    static String formatSeconds(unsigned long long, P const*) = delete;
    template <class P>
    static String formatMilliSeconds(unsigned long long, P const*) = delete;
    template <class P>
    static String formatMicroSeconds(unsigned long long, P const*) = delete;

    // The asctime-style local date and time of t (seconds since the epoch;
    // 0 means now) without the newline: "Sat Dec  6 10:02:03 2025". Empty when
    // t cannot be converted to a local date.
    static String formatTime(unsigned long long t);

    // ---- end of formatting ----

    // ---- Parsing (string_parse.cpp) ----
    // Each parse returns whether text was accepted. Only the bool parse trims.
    // On failure bool, char, float and double outputs stay unchanged and
    // integer and colour outputs are 0. Integers never fail on size: they wrap
    // to the type's width and log a warning when the number has more digits
    // than the type's largest value ("Narrowed 0300 to UInt8 (44)."). No parse
    // reads the process locale or takes a lock; any thread may call them.

    // "true", "yes", "on", "1" and "false", "no", "off", "0", ignoring ASCII
    // case and surrounding spaces, tabs and line breaks.
    static bool parse(String const& text, bool& out);
    // A text of exactly one byte.
    static bool parse(String const& text, char& out);
    // Any non-empty text of digits and "+-.AEFINaefin" is accepted; out is the
    // value of its longest number prefix: "1.5e" -> 1.5, "1-2" -> 1. A float
    // is the text rounded once to the nearest float, not a rounded double.
    static bool parse(String const& text, float& out);
    static bool parse(String const& text, double& out);

    // Dec: an optional '-', digits, optional trailing 'L'/'U' suffixes ("42UL");
    // a text of exactly "0x" and every hex digit of the type ("0x0000002A" for
    // int) is read as hexadecimal. Hex: an optional '-', optional "0x", hex
    // digits, optional suffixes. "-" and "0x" give 0 and true; "+1" is refused.
    static bool parse(String const& text, signed char& out, Radix radix = Radix::Dec);
    static bool parse(String const& text, short& out, Radix radix = Radix::Dec);
    static bool parse(String const& text, int& out, Radix radix = Radix::Dec);
    static bool parse(String const& text, long& out, Radix radix = Radix::Dec);
    static bool parse(String const& text, long long& out, Radix radix = Radix::Dec);
    static bool parse(String const& text, unsigned char& out, Radix radix = Radix::Dec);
    static bool parse(String const& text, unsigned short& out, Radix radix = Radix::Dec);
    static bool parse(String const& text, unsigned int& out, Radix radix = Radix::Dec);
    static bool parse(String const& text, unsigned long& out, Radix radix = Radix::Dec);
    static bool parse(String const& text, unsigned long long& out, Radix radix = Radix::Dec);

    // A hexadecimal 32-bit word as written by format(Argb8): "0xFF00FF00".
    static bool parse(String const& text, math::Argb8& out);
    static bool parse(String const& text, math::ColorRef& out);

    // parse(*this, out) (decimal for integers), its result ignored; returns *this.
    String& operator>>(char& out);
    String& operator>>(bool& out);
    String& operator>>(signed char& out);
    String& operator>>(unsigned char& out);
    String& operator>>(short& out);
    String& operator>>(unsigned short& out);
    String& operator>>(int& out);
    String& operator>>(unsigned int& out);
    String& operator>>(long& out);
    String& operator>>(unsigned long& out);
    String& operator>>(long long& out);
    String& operator>>(unsigned long long& out);
    String& operator>>(float& out);
    String& operator>>(double& out);

    // ---- end of parsing ----
};

// ---- Free functions: formatting (inline here) ----

// Appends s's bytes to an fmt memory buffer (or any writer with
// append(begin, end)) and returns the writer.
template <class Writer>
auto operator<<(Writer& w, String s) -> decltype(w.append(s.buf(), s.buf()), w) {
    w.append(s.buf(), s.buf() + s.len());
    return w;
}

} // namespace qv

// ---- Unicode views and iterator (unicode.cpp) ----

namespace qv {

namespace impl {

// Shared part of the two unit views: one counted body holding a unit array.
template <class Unit>
class UnitView : public RefersTo<IRefCounted> {
public:
    // Number of units, the terminating 0 of a view built from a String included.
    std::uint64_t len() const;
    // Unit i; i is not checked.
    Unit operator[](std::size_t i) const;
    // The first unit; null for a view of 0 units.
    Unit const* buf() const;
    Unit* buf();

protected:
    explicit UnitView(IRefCounted* b) noexcept : RefersTo<IRefCounted>(b) {}
};

extern template class UnitView<unsigned short>;
extern template class UnitView<unsigned int>;

} // namespace impl

// UTF-16 units of a string, shared like a String.
class String::Utf16 : public impl::UnitView<unsigned short> {
public:
    // The units of every code point of s, then one unit 0.
    explicit Utf16(String s);
    // n units of 0 to be filled by the caller (no array for n 0).
    explicit Utf16(unsigned long long n);
};

// UTF-32 code points of a string, shared like a String.
class String::Utf32 : public impl::UnitView<unsigned int> {
public:
    explicit Utf32(String s);
    explicit Utf32(unsigned long long n);
};

// Walks a string once, code point by code point; a value class that keeps
// the string's body alive. Each invalid byte is one U+FFFD.
class UnicodeIterator {
public:
    explicit UnicodeIterator(String s);

    // Decodes the next code point; false (fields cleared) at the end.
    bool next();
    // Clears the current code point.
    void zero() noexcept;

    // The current code point as zero-terminated UTF-8 bytes, zero-terminated
    // UTF-16 units, and its value (0 before the first step and at the end).
    char const* utf8() const noexcept { return m_utf8; }
    unsigned short const* utf16() const noexcept { return m_utf16; }
    unsigned int utf32() const noexcept { return m_utf32; }

private:
    String m_text;
    std::uint64_t m_length;
    std::uint64_t m_position = 0;
    char m_utf8[5] = {};
    unsigned short m_utf16[3] = {};
    unsigned int m_utf32 = 0;
};

} // namespace qv

// ---- end of unicode views ----
