// String bodies and storage: construction, the UTF-16/UTF-32 conversions,
// comparison, hashing and the character helpers that are not inline.
#include "qv/string.h"

#include <cstring>
#include <new>
#include <utf8proc.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qv/compress.h"
#include "text/ascii.h"
#include "text/hex.h"
#include "text/string_body.h"
#include "text/utf8.h"

namespace qv {
namespace impl {

// The one-byte text that buf() hands out for a body whose byte pointer is null, so callers get a
// terminated text. Empty bodies thus share one buf() address, which compare() relies on for its
// pointer test.
char const String::s_empty[1] = {0};

String::String(char const* text, std::size_t n) { create(text, n); }

String::String(char* block, std::uint64_t len, Adopt) noexcept { adopt(block, len); }

String::~String() { std::free(m_bytes); }

// The early return leaves the fields untouched, so they must already hold the empty state: the
// constructor has their default values, and create() resets them first. The hash is taken here, so
// the block must be completely filled before the call.
void String::adopt(char* block, std::uint64_t len) noexcept {
    if (!block || len == 0) {
        std::free(block);
        return;
    }
    m_bytes = block;
    m_length = len;
    m_hash = qv::hash(block, static_cast<unsigned long>(len));
}

void String::create(char const* text, std::size_t n) {
    // The new block is filled before the old one is freed: `text` may point
    // into it.
    char* block = nullptr;
    std::uint64_t len = 0;
    // A null or empty text leaves block null, which adopt() turns into the empty body.
    if (text && *text) {
        // n == 0 means no limit. Otherwise the first NUL or n ends the text, whichever comes
        // first: ("abc", 2) gives 2, ("a", 5) gives 1.
        len = n == 0 ? std::strlen(text) : strnlen(text, n);
        block = allocBytes(len);
        std::memcpy(block, text, len);
        block[len] = 0;
    }
    // The one step that can throw, allocBytes, is behind us, so a failed allocation leaves the old
    // text intact.
    char* old = m_bytes;
    m_bytes = nullptr;
    m_length = 0;
    m_hash = 0;
    adopt(block, len);
    std::free(old);
}

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// Decodes one character of a UTF-16 text at units[i] (i < n, units[i] != 0)
// and returns how many units it took.
inline unsigned nextUtf16(unsigned short const* units, std::uint64_t i, std::uint64_t n, std::uint32_t& cp) {
    std::uint32_t u = units[i];
    if (u >= 0xDC00 && u <= 0xDFFF) {
        cp = kReplacement;
        return 1;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
        if (i + 1 < n) {
            std::uint32_t next = units[i + 1];
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600.
                cp = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
                return 2;
            }
        }
        // Just the high surrogate is consumed, so the unit after it is decoded on its own: D800
        // 0041 becomes U+FFFD and then 'A'.
        cp = kReplacement;
        return 1;
    }
    cp = u;
    return 1;
}

inline std::uint32_t checkedUtf32(std::uint32_t v) { return v > 0x10FFFF ? kReplacement : v; }

// Counts the units before the first 0 (at most maxUnits).
template <class Unit>
std::uint64_t unitCount(Unit const* units, std::uint64_t maxUnits) {
    // The bound is tested before the read, so no unit at or past maxUnits is touched.
    std::uint64_t n = 0;
    while (n < maxUnits && units[n] != 0) ++n;
    return n;
}

} // namespace

// Both conversions measure first, then fill one exact block.
qv::String utf16ToString(unsigned short const* units, std::uint64_t maxUnits) {
    if (!units) return qv::String();
    std::uint64_t n = unitCount(units, maxUnits);
    if (n == 0) return qv::String();
    std::uint64_t bytes = 0;
    std::uint32_t cp;
    for (std::uint64_t i = 0; i < n;) {
        i += nextUtf16(units, i, n, cp);
        bytes += utf8Size(cp);
    }
    char* block = allocBytes(bytes);
    char* out = block;
    // This pass must decode exactly as the measuring pass did, since putUtf8 writes into a block
    // sized by it with no further check.
    for (std::uint64_t i = 0; i < n;) {
        i += nextUtf16(units, i, n, cp);
        out += putUtf8(out, cp);
    }
    *out = 0;
    // unitCount stopped at the first 0 unit, so no character decoded here is 0 and the block meets
    // adoptString's rule of no NUL before its end.
    return adoptString(block, bytes);
}

qv::String utf32ToString(unsigned int const* units, std::uint64_t maxUnits) {
    if (!units) return qv::String();
    std::uint64_t n = unitCount(units, maxUnits);
    if (n == 0) return qv::String();
    std::uint64_t bytes = 0;
    for (std::uint64_t i = 0; i < n; ++i) bytes += utf8Size(checkedUtf32(units[i]));
    char* block = allocBytes(bytes);
    char* out = block;
    for (std::uint64_t i = 0; i < n; ++i) out += putUtf8(out, checkedUtf32(units[i]));
    *out = 0;
    return adoptString(block, bytes);
}

} // namespace impl

using impl::bodyOf;

namespace {

// The casts make the order independent of whether plain char is signed. Bytes from 0x80 up count
// as negative, so 0xC3 (-61) sorts before 'a' (97).
inline int signedOrder(char a, char b) {
    signed char sa = static_cast<signed char>(a), sb = static_cast<signed char>(b);
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

// x and y must differ, because counting the zeros of 0 is undefined. On little-endian the first
// byte in memory is the lowest: an XOR of 0x00050000 has 16 trailing zeros, and 16 >> 3 gives byte
// 2. Big-endian counts from the top instead.
inline std::uint64_t firstDifferingByte(std::uint64_t x, std::uint64_t y) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return static_cast<std::uint64_t>(__builtin_clzll(x ^ y)) >> 3;
#else
    return static_cast<std::uint64_t>(__builtin_ctzll(x ^ y)) >> 3;
#endif
}

// Index of the first differing byte of two ranges of n bytes (n when none).
// The tail is one overlapping block: the bytes before i are known equal.
inline std::uint64_t mismatch(char const* a, char const* b, std::uint64_t n) {
    std::uint64_t i = 0;
#if defined(__SSE2__)
    // Bit k of the result is set when byte k of the two blocks differs: the compare marks equal
    // bytes, and the XOR flips the 16-bit mask. Zero means all 16 bytes match.
    auto block16 = [a, b](std::uint64_t at) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<__m128i const*>(a + at));
        __m128i y = _mm_loadu_si128(reinterpret_cast<__m128i const*>(b + at));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) ^ 0xFFFFu;
    };
    if (n >= 16) {
        for (; i + 16 <= n; i += 16)
            if (unsigned diff = block16(i)) return i + static_cast<std::uint64_t>(__builtin_ctz(diff));
        if (i == n) return n;
        // With n = 20 the loop has covered bytes 0 to 15, and this block covers 4 to 19. Bytes 4
        // to 15 are known equal, so the lowest set bit is 12 or more and 4 + 12 gives index 16.
        unsigned diff = block16(n - 16);
        return diff ? n - 16 + static_cast<std::uint64_t>(__builtin_ctz(diff)) : n;
    }
#endif
    // Returns the offset of the first difference, or 8 when the blocks match. The memcpy calls
    // allow unaligned addresses.
    auto block8 = [a, b](std::uint64_t at) {
        std::uint64_t x, y;
        std::memcpy(&x, a + at, 8);
        std::memcpy(&y, b + at, 8);
        return x == y ? std::uint64_t{8} : firstDifferingByte(x, y);
    };
    if (n >= 8) {
        for (; i + 8 <= n; i += 8)
            if (std::uint64_t k = block8(i); k < 8) return i + k;
        if (i == n) return n;
        std::uint64_t k = block8(n - 8);
        return k < 8 ? n - 8 + k : n;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Three-way comparison of two byte ranges, signed bytes, shorter prefix first.
int compareRanges(char const* a, std::uint64_t la, char const* b, std::uint64_t lb, bool fold) {
    std::uint64_t const n = la < lb ? la : lb;
    // Without folding, the first differing byte decides, so the block search can find it. With
    // folding, differing bytes may still be equal ('A' and 'a'), so each pair is folded and tested
    // in turn.
    if (!fold) {
        std::uint64_t const i = mismatch(a, b, n);
        if (i < n) return signedOrder(a[i], b[i]);
    } else {
        for (std::uint64_t i = 0; i < n; ++i) {
            char ca = impl::ascii::fold(a[i]), cb = impl::ascii::fold(b[i]);
            if (ca != cb) return signedOrder(ca, cb);
        }
    }
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

} // namespace

// Even a default String owns a body, which is why bodyOf() can be used without a null test.
String::String() : RefersTo(new impl::String()) {}

String::String(char const* text, std::size_t n) : RefersTo(new impl::String(text, n)) {}

String::String(impl::String* b, FromBody) : RefersTo(b) {}

String::String(unsigned short const* utf16) : String(impl::utf16ToString(utf16, UINT64_MAX)) {}

String::String(unsigned int const* utf32) : String(impl::utf32ToString(utf32, UINT64_MAX)) {}

// The limit of 1 keeps the read inside c, which has no terminator after it. A c of 0 gives the
// empty text.
String::String(char c) : String(&c, 1) {}

namespace {

// n copies of c in a fresh body; the size is checked before anything is
// allocated, so a length never outlives missing bytes.
impl::String* repeatedBody(char c, unsigned long long n) {
    // Copies of NUL would break the rule that a text holds none before its end, so they give the
    // empty body.
    if (c == 0 || n == 0) return new impl::String();
    char* block = impl::allocBytes(n);
    std::memset(block, c, static_cast<std::size_t>(n));
    block[n] = 0;
    // The adopting constructor is noexcept, so only the allocation of the body can fail here. The
    // block then has no owner yet and must be freed.
    try {
        return new impl::String(block, n, impl::String::Adopt{});
    } catch (...) {
        std::free(block);
        throw;
    }
}

} // namespace

String::String(char c, unsigned long long n) : String(repeatedBody(c, n), FromBody{}) {}

char const* String::buf() const { return bodyOf(*this)->buf(); }
std::uint64_t String::len() const { return bodyOf(*this)->len(); }
std::uint64_t String::hash() const { return bodyOf(*this)->hash(); }
bool String::isEmpty() const { return bodyOf(*this)->len() == 0; }

// An index at or past the end reads as 0 instead of touching memory beyond the text.
char String::operator[](std::size_t i) const {
    impl::String const* b = bodyOf(*this);
    return i < b->len() ? b->buf()[i] : 0;
}

// The temporary copies the text before the assignment replaces the old body, so text may point
// into this String's own bytes.
String& String::operator=(char const* text) { return *this = String(text, 0); }
String& String::operator=(char c) { return *this = String(c); }

String String::operator+(String const& other) const {
    impl::String const* a = bodyOf(*this);
    impl::String const* b = bodyOf(other);
    // With one side empty the other operand is the result, and no joined block is allocated.
    if (b->len() == 0) return *this;
    if (a->len() == 0) return other;
    std::uint64_t len = a->len() + b->len();
    char* block = impl::allocBytes(len);
    std::memcpy(block, a->buf(), a->len());
    std::memcpy(block + a->len(), b->buf(), b->len());
    block[len] = 0;
    return impl::adoptString(block, len);
}

String String::operator+(char const* text) const { return *this + String(text, 0); }
String String::operator+(char c) const { return *this + String(c); }
// Each append builds a new body and copies and hashes the whole text again; the old bytes are not
// extended in place. For many small pieces, TextOut avoids that repeated work.
String& String::operator+=(String const& other) { return *this = *this + other; }
String& String::operator+=(char const* text) { return *this = *this + String(text, 0); }
String& String::operator+=(char c) { return *this = *this + String(c); }
String& String::operator<<(String const& other) { return *this += other; }
String& String::operator<<(char const* text) { return *this += text; }
String& String::operator<<(char c) { return *this += c; }

// Replaces out with the whole text and removes nothing from this String.
String& String::operator>>(String& out) {
    out = *this;
    return *this;
}

bool String::operator==(String const& other) const {
    impl::String const* a = bodyOf(*this);
    impl::String const* b = bodyOf(other);
    if (a == b) return true;
    // Settled before the memcmp below, because bytes() is null for an empty body.
    if (a->len() == 0 && b->len() == 0) return true;
    // Different hashes prove different texts. Equal hashes prove nothing, so length and bytes are
    // still compared, the length first to keep memcmp inside both blocks.
    if (a->hash() != b->hash()) return false;
    return a->len() == b->len() && std::memcmp(a->bytes(), b->bytes(), a->len()) == 0;
}

bool String::operator==(char const* text) const {
    // Same as comparing with String(text): no body needed for that.
    impl::String const* a = bodyOf(*this);
    if (!text) return a->len() == 0;
    // strcmp sees the complete text because a body holds no NUL before its end.
    return std::strcmp(a->buf(), text) == 0;
}

bool String::operator==(char c) const {
    impl::String const* a = bodyOf(*this);
    if (c == 0) return a->len() == 0;
    return a->len() == 1 && a->buf()[0] == c;
}

int String::compare(String const& other, bool ignoreCase) const {
    impl::String const* a = bodyOf(*this);
    impl::String const* b = bodyOf(other);
    // Equal pointers mean the same body or two empty ones, which both return s_empty.
    if (a->buf() == b->buf()) return 0;
    // Identical texts skip the byte-by-byte folding walk. Unequal hashes rule out the memcmp
    // cheaply but decide nothing, as "Ab" and "ab" may still compare equal.
    if (ignoreCase && a->hash() == b->hash() && a->len() == b->len() &&
        std::memcmp(a->buf(), b->buf(), a->len()) == 0)
        return 0;
    return compareRanges(a->buf(), a->len(), b->buf(), b->len(), ignoreCase);
}

int String::compare(char const* a, char const* b, bool ignoreCase) {
    if (a == b) return 0;
    // Null compares as the empty text, so null against "" gives 0.
    if (!a) a = impl::String::s_empty;
    if (!b) b = impl::String::s_empty;
    for (;; ++a, ++b) {
        char ca = ignoreCase ? impl::ascii::fold(*a) : *a;
        char cb = ignoreCase ? impl::ascii::fold(*b) : *b;
        if (ca != cb) {
            // A terminator is smaller than any byte, signed or not.
            if (ca == 0) return -1;
            if (cb == 0) return 1;
            return signedOrder(ca, cb);
        }
        if (ca == 0) return 0;
    }
}

int String::compare(char a, char b, bool ignoreCase) {
    if (ignoreCase) {
        a = impl::ascii::fold(a);
        b = impl::ascii::fold(b);
    }
    return signedOrder(a, b);
}

std::uint64_t String::hash(char const* text) {
    // Gives 0 for null or empty text, the same value an empty body holds, so the result agrees
    // with hash() of a String built from text.
    if (!text || !*text) return 0;
    return qv::hash(text, std::strlen(text));
}

bool String::isUpper(unsigned int cp) {
    // True when upper-casing changes nothing, so characters without case pass as well: '5' is both
    // upper and lower.
    return static_cast<unsigned int>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp))) == cp;
}
bool String::isLower(unsigned int cp) {
    return static_cast<unsigned int>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp))) == cp;
}
unsigned int String::toUpper(unsigned int cp) {
    return static_cast<unsigned int>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp)));
}
unsigned int String::toLower(unsigned int cp) {
    return static_cast<unsigned int>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp)));
}

int String::toHexDigit(char c) { return impl::hexValueOrZero(static_cast<unsigned char>(c)); }

String String::toHex(unsigned char b) { return impl::makeString(hexMap[b], 2); }

} // namespace qv
