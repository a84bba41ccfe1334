// The text builder: storage rules, appends, assignments, formatting, escaping
// and the rendering of typed buffer views.
#include "qv/stringio.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include "qv/compress.h"
#include "text/format_buffer.h"
#include "text/format_double.h"

namespace qv {

namespace {

// Bytes of text up to the first NUL among the first n (n = 0: no limit).
std::uint64_t measure(char const* text, unsigned long n) {
    // Null counts as empty text, so callers may pass it on unchecked. The n = 0 case has to be
    // split off first, because memchr over zero bytes finds nothing and the last line would then
    // report 0.
    if (text == nullptr) return 0;
    if (n == 0) return std::strlen(text);
    // No byte past the limit is read, so limited text need not end in a NUL: "abcdef" with n = 3
    // gives 3, and "ab" with n = 8 gives 2.
    void const* nul = std::memchr(text, 0, n);
    return nul ? static_cast<std::uint64_t>(static_cast<char const*>(nul) - text) : n;
}

constexpr std::size_t kNumberTextMax = impl::kDoubleTextMax;

} // namespace

// ---- storage ----

StringIO::StringIO() = default;

StringIO::~StringIO() = default;

// Returns storage for a bytes of text plus a NUL, with the current text already in place. Neither
// m_length nor the NUL is updated here; the caller has to do both. The returned pointer may differ
// from the old one, so earlier pointers into the text are stale afterwards.
char* StringIO::reserveFor(unsigned long long a) {
    if (a <= kInline) return m_inline;
    // A first block is exact and a later one doubles, which keeps repeated appends cheap: text of
    // 100 bytes gets 101, and one more byte then makes it 2 * 101 + 1 = 203.
    std::uint64_t const have = m_heap.size();
    // The block's new bytes are left unset rather than zeroed: every byte
    // up to the NUL is written before anything reads it, and untouched tail
    // pages of a large block then cost nothing.
    if (have < a + 1) m_heap.resize(have == 0 ? a + 1 : 2 * a + 1, false, 0);
    char* block = heapBytes();
    // Text of up to kInline bytes lives in m_inline even if a heap block is still around after
    // seek() or unescape(), so the test is on the length and not on whether a block existed.
    if (m_length <= kInline) {
        std::memcpy(block, m_inline, m_length);
        std::memset(m_inline, 0, sizeof m_inline);
    }
    return block;
}

// The one path by which text grows: the number, bool, string and print appends end up here. The
// bytes are taken by count, so p needs no NUL, and with n = 0 it may be null.
StringIO& StringIO::append(char const* p, unsigned long long n, bool newline) {
    unsigned long long const a = m_length + n + (newline ? 1 : 0);
    // Nothing to add leaves storage and pointers as they were. An empty piece with newline set
    // still goes on, since a is then one larger.
    if (a == m_length) return *this;
    // p may lie in our own text; growth moves it, the offset stays valid.
    char const* const old = text();
    // The test and the offset must be taken before reserveFor(), which can move the text from
    // m_inline to the heap or into a larger block. Appending "abc" to itself records offset 0 and
    // then copies from the new place to index 3.
    bool const own = n != 0 && p >= old && p <= old + m_length;
    std::uint64_t const at = own ? static_cast<std::uint64_t>(p - old) : 0;
    char* dst = reserveFor(a);
    if (own) p = dst + at;
    if (n != 0) std::memmove(dst + m_length, p, n);
    if (newline) dst[a - 1] = '\n';
    dst[a] = '\0';
    m_length = a;
    return *this;
}

// Zeroing the whole inline array also supplies the NUL, which assign() relies on when it copies a
// short text in without writing one.
StringIO& StringIO::clear() {
    std::memset(m_inline, 0, sizeof m_inline);
    m_length = 0;
    m_heap.clear();
    return *this;
}

// Replaces the text with src up to its first NUL or n bytes, whichever comes first; n = 0 sets no
// limit. Null or empty src leaves an empty builder. src may point into this builder, and each
// branch below handles that in its own way.
StringIO& StringIO::assign(char const* src, unsigned long n) {
    std::uint64_t const count = measure(src, n);
    if (count <= kInline) {
        // Taken before the old text goes: src may be our own text.
        char copy[32];
        // The guard matters for null src, whose count is 0. The buffer has 32 bytes, so kInline
        // must not exceed that.
        if (count != 0) std::memcpy(copy, src, count);
        clear();
        std::memcpy(m_inline, copy, count);
        m_length = count;
        return *this;
    }
    // Text too long for m_inline can overlap this builder only in its heap block, so that block is
    // the one range to test.
    char const* const old = heapBytes();
    if (old != nullptr && src >= old && src < old + m_heap.size()) {
        // Our own block: fill a new one before the old one goes.
        ds::CharVector fresh;
        fresh.resize(2 * count + 1, false, 0);
        std::memcpy(fresh.data(), src, count);
        m_heap = fresh;
    } else {
        // Clearing before the resize means no old text has to be carried into the new block. The
        // size leaves room to grow: 40 bytes of text get 81, enough to append 40 more before
        // reserveFor() resizes.
        m_heap.clear();
        m_heap.resize(2 * count + 1, false, 0);
        std::memcpy(m_heap.data(), src, count);
    }
    // The block is looked up again because both branches may have replaced it, which leaves old
    // stale.
    heapBytes()[count] = '\0';
    std::memset(m_inline, 0, sizeof m_inline);
    m_length = count;
    return *this;
}

// Can only shorten the text. A position at or past the end changes nothing and is still returned,
// so the result is not proof that the length moved.
unsigned long long StringIO::seek(unsigned long long p) {
    if (p >= m_length) return p;
    // Text that now fits inline has to come back from the heap, because reserveFor() reads short
    // text from m_inline. The old length must be tested before it is overwritten below. The heap
    // text is longer than kInline, so it covers the bytes copied.
    if (p <= kInline && m_length > kInline) std::memcpy(m_inline, heapBytes(), sizeof m_inline);
    m_length = p;
    text()[p] = '\0';
    return p;
}

// ---- construction ----

StringIO::StringIO(char c, unsigned long long n) {
    if (n <= kInline) {
        std::memset(m_inline, c, n);
    } else {
        // Unlike assign(), this makes an exact block of n + 1 bytes with no slack, so the next
        // append that adds anything makes it grow.
        m_heap.resize(n + 1, false, 0);
        std::memset(heapBytes(), c, n);
        heapBytes()[n] = '\0';
    }
    m_length = n;
}

StringIO::StringIO(StringIO const& other) { assign(other.buf(), 0); }

StringIO::StringIO(char const* text, unsigned long n) { assign(text, n); }

StringIO::StringIO(String s) { assign(s.buf(), 0); }

// A NUL gives an empty builder, not a text of length 1.
StringIO::StringIO(char c) {
    if (c != '\0') {
        m_inline[0] = c;
        m_length = 1;
    }
}

StringIO::StringIO(bool b) { assign(b ? "true" : "false", 0); }

namespace {

// Decimal text of any integer, as String::format(v, Radix::Dec) writes it.
template <class T>
fmt::format_int decimal(T v) {
    // Widening by signedness keeps the value: a signed char of -1 becomes -1LL and prints "-1",
    // while an unsigned char of 255 stays 255.
    if constexpr (std::is_signed_v<T>) {
        return fmt::format_int(static_cast<long long>(v));
    } else {
        return fmt::format_int(static_cast<unsigned long long>(v));
    }
}

} // namespace

StringIO::StringIO(short v) { appendSigned(v); }
StringIO::StringIO(int v) { appendSigned(v); }
StringIO::StringIO(long v) { appendSigned(v); }
StringIO::StringIO(long long v) { appendSigned(v); }
// An unsigned char is a number here, whereas a plain char is text: 65 gives "65", but 'A' gives
// "A".
StringIO::StringIO(unsigned char v) { appendUnsigned(v); }
StringIO::StringIO(unsigned short v) { appendUnsigned(v); }
StringIO::StringIO(unsigned int v) { appendUnsigned(v); }
StringIO::StringIO(unsigned long v) { appendUnsigned(v); }
StringIO::StringIO(unsigned long long v) { appendUnsigned(v); }

StringIO::StringIO(float v) {
    char tmp[kNumberTextMax];
    append(tmp, impl::formatDoubleText(tmp, v, 6), false);
}

StringIO::StringIO(double v) {
    char tmp[kNumberTextMax];
    append(tmp, impl::formatDoubleText(tmp, v, 12), false);
}

StringIO::StringIO(BufRef view, bool compress) { appendRendering(view, compress); }

// ---- appends ----

StringIO& StringIO::appendSigned(long long v) {
    fmt::format_int const digits(v);
    return append(digits.data(), digits.size(), false);
}

StringIO& StringIO::appendUnsigned(unsigned long long v) {
    fmt::format_int const digits(v);
    return append(digits.data(), digits.size(), false);
}

StringIO& StringIO::write(StringIO const& other, bool newline) {
    // Self-append: append() re-reads other's bytes after any growth.
    return append(other.text(), other.m_length, newline);
}

template <>
StringIO& StringIO::write<char const*>(char const* text, bool newline) {
    // Null text measures 0, so with newline set it adds just the line break.
    return append(text, measure(text, 0), newline);
}

template <>
StringIO& StringIO::write<String>(String s, bool newline) {
    return append(s.buf(), s.len(), newline);
}

StringIO& StringIO::operator<<(bool b) { return b ? append("true", 4, false) : append("false", 5, false); }

StringIO& StringIO::operator<<(float v) {
    char tmp[kNumberTextMax];
    return append(tmp, impl::formatDoubleText(tmp, v, 6), false);
}

StringIO& StringIO::operator<<(double v) {
    char tmp[kNumberTextMax];
    return append(tmp, impl::formatDoubleText(tmp, v, 12), false);
}

// Asks for the compressed form, which applies to views with one-byte components; wider components
// are still written as numbers.
StringIO& StringIO::operator<<(BufRef view) {
    appendRendering(view, true);
    return *this;
}

// The copy of the result mirrors a builder that is copied once more, so a
// long result sits in an exact 2n + 1 block rather than a grown one.
StringIO StringIO::operator+(StringIO const& other) const {
    StringIO r(*this);
    r += other;
    return StringIO(r);
}

StringIO StringIO::operator+(String s) const {
    StringIO r(*this);
    r += s;
    return StringIO(r);
}

StringIO StringIO::operator+(char const* text) const {
    StringIO r(*this);
    r += text;
    return StringIO(r);
}

StringIO StringIO::operator+(char c) const {
    StringIO r(*this);
    r += c;
    return StringIO(r);
}

// ---- assignment and comparison ----

StringIO& StringIO::operator=(StringIO const& other) { return assign(other.buf(), 0); }

StringIO& StringIO::operator=(String s) { return assign(s.buf(), 0); }

StringIO& StringIO::operator=(char const* text) { return assign(text, 0); }

StringIO& StringIO::operator=(char c) {
    char const one[2] = {c, '\0'};
    return assign(one, 0);
}

bool StringIO::operator==(StringIO const& other) const { return std::strcmp(buf(), other.buf()) == 0; }

bool StringIO::operator==(char const* text) const { return std::strcmp(buf(), text ? text : "") == 0; }

bool StringIO::operator==(char c) const {
    char const one[2] = {c, '\0'};
    return std::strcmp(buf(), one) == 0;
}

int StringIO::compare(StringIO const& other, bool ignoreCase) const {
    return String::compare(buf(), other.buf(), ignoreCase);
}

int StringIO::compareNoCase(StringIO const& other) const {
    return String::compare(buf(), other.buf(), false);
}

int StringIO::compare(char const* a, char const* b, bool ignoreCase) {
    return String::compare(a, b, ignoreCase);
}

int StringIO::compareNoCase(char const* a, char const* b) { return String::compare(a, b, false); }

// ---- formatting ----

StringIO StringIO::formatv(char const* fmt, va_list args) {
    StringIO result;
    impl::FormattedText const text(fmt, args);
    if (text.size() > 0) result.assign(text.data(), 0);
    return result;
}

StringIO StringIO::format(char const* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    StringIO result = formatv(fmt, args);
    va_end(args);
    return result;
}

StringIO& StringIO::print(char const* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The piece is finished before this builder changes, so a "%s" argument may point into this
    // builder's own text.
    StringIO const piece = formatv(fmt, args);
    va_end(args);
    return write(piece, false);
}

StringIO& StringIO::printLn(char const* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    StringIO const piece = formatv(fmt, args);
    va_end(args);
    // The line break is added even when the formatted piece is empty.
    return write(piece, true);
}

// ---- escaping ----

StringIO& StringIO::escape() {
    if (m_length == 0) return *this;
    char const* src = text();
    // Worst case is every byte gaining a backslash, plus the NUL. A separate buffer is needed
    // because the text grows: writing in place would overwrite bytes not yet read.
    std::unique_ptr<char[]> out(new char[2 * m_length + 1]);
    std::uint64_t k = 0;
    for (; *src != '\0'; ++src) {
        if (*src == '"' || *src == '\\') out[k++] = '\\';
        out[k++] = *src;
    }
    out[k] = '\0';
    return assign(out.get(), 0);
}

StringIO& StringIO::unescape() {
    // Works in place, since w never passes r. One left-to-right pass decodes each pair once, so
    // two backslashes and a quote become one backslash and a quote. A backslash before any other
    // byte, or at the very end, is kept.
    char* t = text();
    std::uint64_t r = 0;
    std::uint64_t w = 0;
    while (t[r] != '\0') {
        if (t[r] == '\\' && (t[r + 1] == '\\' || t[r + 1] == '"')) ++r;
        t[w++] = t[r++];
    }
    t[w] = '\0';
    // As in seek(), text that shrinks to inline size must move back to m_inline before the length
    // says so.
    if (m_length > kInline && w <= kInline) std::memcpy(m_inline, t, sizeof m_inline);
    m_length = w;
    return *this;
}

// ---- rendering of typed buffer views ----

namespace {

// Text of one component at p (any alignment: read with memcpy).
template <int Elem>
std::size_t componentText(char* out, unsigned char const* p) {
    auto integer = [out](auto v) {
        auto const digits = decimal(v);
        std::memcpy(out, digits.data(), digits.size());
        return digits.size();
    };
    auto load = [p](auto v) {
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    if constexpr (Elem == BufRef::Bool) {
        if (*p != 0) {
            std::memcpy(out, "true", 4);
            return 4;
        }
        std::memcpy(out, "false", 5);
        return 5;
    } else if constexpr (Elem == BufRef::Char) {
        return integer(static_cast<signed char>(*p));
    } else if constexpr (Elem == BufRef::Byte) {
        return integer(*p);
    } else if constexpr (Elem == BufRef::Int16) {
        return integer(load(std::int16_t()));
    } else if constexpr (Elem == BufRef::Int32) {
        return integer(load(std::int32_t()));
    } else if constexpr (Elem == BufRef::Int64) {
        return integer(load(std::int64_t()));
    } else if constexpr (Elem == BufRef::UInt16) {
        return integer(load(std::uint16_t()));
    } else if constexpr (Elem == BufRef::UInt32) {
        return integer(load(std::uint32_t()));
    } else if constexpr (Elem == BufRef::UInt64) {
        return integer(load(std::uint64_t()));
    } else if constexpr (Elem == BufRef::Float) {
        return impl::formatDoubleText(out, static_cast<double>(load(float())), 6);
    } else if constexpr (Elem == BufRef::Double) {
        return impl::formatDoubleText(out, load(double()), 12);
    } else {
        return 0; // no text form; the separators are still written
    }
}

template <int Elem>
using ElemTag = std::integral_constant<int, Elem>;

} // namespace

void StringIO::appendRendering(BufRef view, bool compress) {
    BufRef::Layout layout;
    // A view that fails its check adds nothing at all, and the base address is computed only after
    // the check has passed.
    if (view.checkView(layout) != BufRef::Check::Ok) return;
    std::uint64_t const size = layout.typeSize;
    std::uint64_t const compSize = layout.typeElemSize;
    std::uint64_t const comps = layout.typeElemCount;
    std::uint64_t const stride = layout.stride;
    unsigned char const* const base = static_cast<unsigned char const*>(view.ptr) + view.offset;

    if (compSize == 1 && compress) {
        std::uint64_t const total = layout.packedBytes;
        unsigned char const* bytes = base;
        std::unique_ptr<unsigned char[]> gathered;
        // The compressor takes one contiguous run, so padding between elements is squeezed out
        // first. With size 3, stride 4 and count 2, source bytes 0-2 and 4-6 land at 0-5.
        if (stride != size) {
            gathered.reset(new unsigned char[total]);
            for (std::uint64_t i = 0; i < view.count; ++i)
                std::memcpy(gathered.get() + i * size, base + i * stride, size);
            bytes = gathered.get();
        }
        ds::Vector<unsigned char> const hex = qv::compress(bytes, total, true, Compression::Zlib);
        // A failed compression still states the true length, so a reader
        // reports the mismatch instead of accepting an empty array.
        fmt::format_int const g(total);
        fmt::format_int const h(hex.size());
        // The header holds the uncompressed byte count and then the payload length, so 6 bytes
        // that pack into 28 characters start with ".1.6.28." and the payload follows.
        append(".1.", 3, false);
        append(g.data(), g.size(), false);
        append(".", 1, false);
        append(h.data(), h.size(), false);
        append(".", 1, false);
        append(reinterpret_cast<char const*>(hex.data()), hex.size(), false);
        return;
    }

    auto render = [&](auto tag) {
        constexpr int kElem = decltype(tag)::value;
        // The extra byte is for the separating space that may precede a number of full length.
        char tmp[kNumberTextMax + 1];
        // Declared outside both loops, so spaces separate all components alike and element borders
        // do not show: two elements of two ints give "1 2 3 4".
        bool first = true;
        for (std::uint64_t i = 0; i < view.count; ++i) {
            unsigned char const* elem = base + i * stride;
            for (std::uint64_t j = 0; j < comps; ++j) {
                std::size_t k = 0;
                if (!first) tmp[k++] = ' ';
                first = false;
                k += componentText<kElem>(tmp + k, elem + j * compSize);
                appendBytes(tmp, k);
            }
        }
    };
    // The kind is chosen once, outside the loops, and each case runs a copy of render compiled for
    // that kind.
    switch (view.typeElemType()) {
    case BufRef::Bool: return render(ElemTag<BufRef::Bool>());
    case BufRef::Char: return render(ElemTag<BufRef::Char>());
    case BufRef::Byte: return render(ElemTag<BufRef::Byte>());
    case BufRef::Int16: return render(ElemTag<BufRef::Int16>());
    case BufRef::Int32: return render(ElemTag<BufRef::Int32>());
    case BufRef::Int64: return render(ElemTag<BufRef::Int64>());
    case BufRef::UInt16: return render(ElemTag<BufRef::UInt16>());
    case BufRef::UInt32: return render(ElemTag<BufRef::UInt32>());
    case BufRef::UInt64: return render(ElemTag<BufRef::UInt64>());
    case BufRef::Float: return render(ElemTag<BufRef::Float>());
    case BufRef::Double: return render(ElemTag<BufRef::Double>());
    default: return render(ElemTag<0>());
    }
}

} // namespace qv
