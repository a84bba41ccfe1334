// UTF-8 decoding, the UTF-16/UTF-32 views and the case and order operations.
//
// Every walk goes through decodeStep(), so all of them agree on what an
// invalid byte is: one U+FFFD that consumes exactly that byte.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <utf8proc.h>

#include "qv/string.h"
#include "qv/vector.h"
#include "text/ascii.h"
#include "text/string_body.h"
#include "text/utf8.h"

namespace qv {

namespace impl {

// Body of both views: a counted unit array, built once by the constructor.
template <class Unit>
class UnitsBody : public RefCounted {
public:
    ds::Vector<Unit> units;
};

class Utf16 : public UnitsBody<unsigned short> {};
class Utf32 : public UnitsBody<unsigned int> {};

} // namespace impl

namespace {

constexpr unsigned int kReplacement = 0xFFFD;

// Decodes the code point at p, n > 0 bytes remaining, and returns its byte
// length. An error (or a zero step, which would never advance) counts as one
// replacement character of one byte.
inline std::size_t decodeStep(unsigned char const* p, std::size_t n, unsigned int& cp) {
    if (p[0] < 0x80) {
        cp = p[0];
        return 1;
    }
    utf8proc_int32_t c = 0;
    utf8proc_ssize_t const r = utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(n), &c);
    if (r <= 0) {
        cp = kReplacement;
        return 1;
    }
    cp = static_cast<unsigned int>(c);
    return static_cast<std::size_t>(r);
}

// Writes the UTF-16 form of a valid code point; returns its unit count.
inline std::size_t encodeUtf16(unsigned int cp, unsigned short* out) {
    if (cp < 0xD800 || (cp >= 0xE000 && cp <= 0xFFFF)) {
        out[0] = static_cast<unsigned short>(cp);
        return 1;
    }
    out[0] = static_cast<unsigned short>(0xD800 + ((cp - 0x10000) >> 10));
    out[1] = static_cast<unsigned short>(0xDC00 + (cp & 0x3FF));
    return 2;
}

// True when the 8 bytes at p are all ASCII.
inline bool asciiWord(unsigned char const* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return (w & 0x8080808080808080ULL) == 0;
}

// Calls f(cp) for every code point of [p, p + n), in order.
template <class F>
inline void forEachCodePoint(unsigned char const* p, std::size_t n, F&& f) {
    std::size_t i = 0;
    while (i < n) {
        unsigned int cp;
        i += decodeStep(p + i, n - i, cp);
        f(cp);
    }
}

inline unsigned char const* bytesOf(String const& s) {
    return reinterpret_cast<unsigned char const*>(s.buf());
}

using impl::TextOut;

// A little room above n for the texts that grow (each bad byte grows by two).
inline TextOut outFor(std::size_t n) { return TextOut(n < 15 ? 15 : n + n / 8); }

inline void putCodePoint(TextOut& out, unsigned int cp) { out.advance(impl::putUtf8(out.room(4), cp)); }

// Writes the units of one code point; returns how many.
inline std::size_t putUnits(unsigned short* out, unsigned int cp) { return encodeUtf16(cp, out); }
inline std::size_t putUnits(unsigned int* out, unsigned int cp) {
    *out = cp;
    return 1;
}

// The units of every code point of s, then one unit 0.
template <class Body>
Body* unitsOf(String const& s) {
    using Unit = typename decltype(Body::units)::value_type;
    std::unique_ptr<Body> body(new Body);
    std::size_t const n = s.len();
    unsigned char const* p = bytesOf(s);
    // Every byte gives at most one unit (a 4-byte sequence gives two), so the
    // units are written straight into an array of n + 1.
    body->units = ds::Vector<Unit>(n + 1, false);
    Unit* out = body->units.data();
    std::size_t i = 0, k = 0;
    while (i < n) {
        if (n - i >= 8 && asciiWord(p + i)) {
            for (std::size_t j = 0; j < 8; ++j) out[k + j] = p[i + j];
            i += 8;
            k += 8;
            continue;
        }
        unsigned int cp;
        i += decodeStep(p + i, n - i, cp);
        k += putUnits(out + k, cp);
    }
    out[k++] = 0;
    if (k < n + 1) body->units.resize(k); // one copy into an exact array
    return body.release();
}

template <class Body>
Body* zeroUnits(unsigned long long n) {
    using Unit = typename decltype(Body::units)::value_type;
    std::unique_ptr<Body> body(new Body);
    if (n > 0) body->units = ds::Vector<Unit>(n, true, Unit(0));
    return body.release();
}

// Per-code-point mapping of s; firstOnly limits it to the first one.
String mapCodePoints(String const& s, utf8proc_int32_t (*map)(utf8proc_int32_t), bool firstOnly) {
    std::size_t const n = s.len();
    TextOut out = outFor(n);
    bool mapping = true;
    forEachCodePoint(bytesOf(s), n, [&](unsigned int cp) {
        if (mapping) {
            cp = static_cast<unsigned int>(map(static_cast<utf8proc_int32_t>(cp)));
            mapping = !firstOnly;
        }
        putCodePoint(out, cp);
    });
    return out.take();
}

// Byte-wise mapping of s; firstOnly limits it to the first byte.
String mapBytes(String const& s, char (*map)(char), bool firstOnly) {
    std::size_t const n = s.len();
    if (n == 0) return String();
    char const* p = s.buf();
    TextOut out(n);
    char* dst = out.room(n);
    std::size_t const mapped = firstOnly ? 1 : n;
    for (std::size_t i = 0; i < mapped; ++i) dst[i] = map(p[i]);
    std::memcpy(dst + mapped, p + mapped, n - mapped);
    out.advance(n);
    return out.take();
}

} // namespace

// ---- Unit views ----

namespace impl {

template <class Unit>
std::uint64_t UnitView<Unit>::len() const {
    return static_cast<UnitsBody<Unit> const*>(body)->units.size();
}

template <class Unit>
Unit UnitView<Unit>::operator[](std::size_t i) const {
    return static_cast<UnitsBody<Unit> const*>(body)->units[i];
}

template <class Unit>
Unit const* UnitView<Unit>::buf() const {
    return static_cast<UnitsBody<Unit> const*>(body)->units.data();
}

template <class Unit>
Unit* UnitView<Unit>::buf() {
    return static_cast<UnitsBody<Unit>*>(body)->units.data();
}

template class UnitView<unsigned short>;
template class UnitView<unsigned int>;

} // namespace impl

String::Utf16::Utf16(String s) : UnitView(unitsOf<impl::Utf16>(s)) {}
String::Utf16::Utf16(unsigned long long n) : UnitView(zeroUnits<impl::Utf16>(n)) {}
String::Utf32::Utf32(String s) : UnitView(unitsOf<impl::Utf32>(s)) {}
String::Utf32::Utf32(unsigned long long n) : UnitView(zeroUnits<impl::Utf32>(n)) {}

// A view filled by its caller need not end in 0: read at most its length.
String::String(Utf16 units) : String(impl::utf16ToString(units.buf(), units.len())) {}
String::String(Utf32 units) : String(impl::utf32ToString(units.buf(), units.len())) {}

// ---- Iterator ----

UnicodeIterator::UnicodeIterator(String s) : m_text(s), m_length(s.len()) {}

void UnicodeIterator::zero() noexcept {
    std::memset(m_utf8, 0, sizeof m_utf8);
    std::memset(m_utf16, 0, sizeof m_utf16);
    m_utf32 = 0;
}

bool UnicodeIterator::next() {
    zero();
    if (m_position >= m_length) return false;
    unsigned int cp;
    m_position += decodeStep(bytesOf(m_text) + m_position, m_length - m_position, cp);
    m_utf32 = cp;
    impl::putUtf8(m_utf8, cp);
    encodeUtf16(cp, m_utf16);
    return true;
}

// ---- String members ----

String::Utf16 String::toUtf16() const { return Utf16(*this); }
String::Utf32 String::toUtf32() const { return Utf32(*this); }

std::uint64_t String::toUtf16(unsigned short* dst) const {
    Utf16 const view(*this);
    if (dst) std::memcpy(dst, view.buf(), view.len() * sizeof(unsigned short));
    return view.len();
}

std::uint64_t String::toUtf32(unsigned int* dst) const {
    Utf32 const view(*this);
    if (dst) std::memcpy(dst, view.buf(), view.len() * sizeof(unsigned int));
    return view.len();
}

std::uint64_t String::ulen() const {
    std::size_t const n = len();
    unsigned char const* p = bytesOf(*this);
    std::uint64_t count = 0;
    std::size_t i = 0;
    while (i < n) {
        if (n - i >= 8 && asciiWord(p + i)) {
            i += 8;
            count += 8;
            continue;
        }
        unsigned int cp;
        i += decodeStep(p + i, n - i, cp);
        ++count;
    }
    return count;
}

bool String::isValidUtf8() const {
    std::size_t const n = len();
    unsigned char const* p = bytesOf(*this);
    std::size_t i = 0;
    while (i < n) {
        if (n - i >= 8 && asciiWord(p + i)) {
            i += 8;
            continue;
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        utf8proc_int32_t c;
        utf8proc_ssize_t const r = utf8proc_iterate(p + i, static_cast<utf8proc_ssize_t>(n - i), &c);
        if (r <= 0) return false;
        i += static_cast<std::size_t>(r);
    }
    return true;
}

String String::cleanUtf8() const {
    std::size_t const n = len();
    if (isValidUtf8()) return impl::makeString(buf(), n);
    // Each bad byte grows by two, so start a little above the length.
    TextOut out = outFor(n);
    forEachCodePoint(bytesOf(*this), n, [&](unsigned int cp) { putCodePoint(out, cp); });
    return out.take();
}

String String::toUpper(bool ascii) const {
    return ascii ? mapBytes(*this, impl::ascii::toUpper, false)
                 : mapCodePoints(*this, utf8proc_toupper, false);
}

String String::toLower(bool ascii) const {
    return ascii ? mapBytes(*this, impl::ascii::fold, false) : mapCodePoints(*this, utf8proc_tolower, false);
}

String String::capitalized(bool ascii) const {
    return ascii ? mapBytes(*this, impl::ascii::toUpper, true) : mapCodePoints(*this, utf8proc_toupper, true);
}

String String::uncapitalized(bool ascii) const {
    return ascii ? mapBytes(*this, impl::ascii::fold, true) : mapCodePoints(*this, utf8proc_tolower, true);
}

String String::reverse(bool ascii) const {
    std::size_t const n = len();
    if (n == 0) return String();
    TextOut out = outFor(n);
    if (ascii) {
        char const* p = buf();
        char* dst = out.room(n);
        for (std::size_t i = 0; i < n; ++i) dst[i] = p[n - 1 - i];
        out.advance(n);
        return out.take();
    }
    // Encode forwards, reverse all bytes, then put each (now backwards)
    // sequence back in order: the buffer is valid UTF-8, so every sequence
    // ends at its lead byte after the first reversal.
    forEachCodePoint(bytesOf(*this), n, [&](unsigned int cp) { putCodePoint(out, cp); });
    unsigned char* b = reinterpret_cast<unsigned char*>(out.data());
    std::size_t const m = out.size();
    for (std::size_t i = 0, j = m - 1; i < j; ++i, --j) std::swap(b[i], b[j]);
    std::size_t start = 0;
    for (std::size_t i = 0; i < m; ++i) {
        if ((b[i] & 0xC0) == 0x80) continue;
        for (std::size_t x = start, y = i; x < y; ++x, --y) std::swap(b[x], b[y]);
        start = i + 1;
    }
    return out.take();
}

} // namespace qv
