// The body behind qv::String and the fast ways to build one, for the text
// modules of the library (never installed).
//
// Every helper here keeps the body invariants: the text holds no NUL before
// its end, an empty text has null bytes and hash 0, the hash is computed once
// when the body is filled. Allocation failure throws std::bad_alloc before
// any body is published, so a length never outlives its bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qv/hash.h"
#include "qv/refcounted.h"
#include "qv/string.h"

namespace qv {
namespace impl {

class String : public RefCounted {
public:
    // Empty body.
    String() noexcept = default;
    // Copies the bytes of `text` up to its first NUL, at most n when n > 0.
    String(char const* text, std::size_t n);
    // Takes ownership of `block` (from malloc, len bytes then a NUL, no NUL
    // inside); a null block or len 0 frees the block and gives the empty body.
    struct Adopt {};
    String(char* block, std::uint64_t len, Adopt) noexcept;
    ~String() override;

    std::uint64_t len() const noexcept { return m_length; }
    std::uint64_t hash() const noexcept { return m_hash; }
    char const* buf() const noexcept { return m_bytes ? m_bytes : s_empty; }
    // The raw byte pointer, null when empty.
    char const* bytes() const noexcept { return m_bytes; }

    // Refills the body exactly as the byte-range constructor; `text` may point
    // into the current bytes. Nothing in the library calls it.
    void create(char const* text, std::size_t n);

    static char const s_empty[1];

private:
    void adopt(char* block, std::uint64_t len) noexcept;

    std::uint64_t m_length = 0;
    char* m_bytes = nullptr;
    std::uint64_t m_hash = 0;
};

// A malloc'ed block of len + 1 bytes for the caller to fill and hand to
// adoptString. Throws std::bad_alloc when len + 1 does not fit or malloc fails.
inline char* allocBytes(std::uint64_t len) {
    if (len >= SIZE_MAX) throw std::bad_alloc();
    void* p = std::malloc(static_cast<std::size_t>(len) + 1);
    if (!p) throw std::bad_alloc();
    return static_cast<char*>(p);
}

// The friend of qv::String through which the text modules reach bodies.
struct StringAccess {
    static String const* body(qv::String const& s) noexcept { return static_cast<String const*>(s.body); }
    // A handle taking the first reference on a fresh body.
    static qv::String wrap(String* b) { return qv::String(b, qv::String::FromBody{}); }
};

// The body of s (never null).
inline String const* bodyOf(qv::String const& s) noexcept { return StringAccess::body(s); }

// Whether two handles share one body.
inline bool sameBody(qv::String const& a, qv::String const& b) noexcept { return bodyOf(a) == bodyOf(b); }

// Takes ownership of a malloc'ed block of len bytes plus a terminating NUL
// (the caller writes the NUL). The block must hold no NUL before len; an
// empty result frees it. No copy, no strlen.
inline qv::String adoptString(char* mallocBlock, std::uint64_t len) {
    // The body is allocated first so that a failure of `new` leaves the block
    // to be freed here rather than leaked.
    String* b;
    try {
        b = new String(mallocBlock, len, String::Adopt{});
    } catch (...) {
        std::free(mallocBlock);
        throw;
    }
    return StringAccess::wrap(b);
}

// A String of exactly the len bytes at `bytes` (stopping early at an embedded
// NUL): one allocation for the bytes, no strlen.
inline qv::String makeString(char const* bytes, std::uint64_t len) {
    if (!bytes || len == 0) return qv::String();
    if (void const* nul = std::memchr(bytes, 0, static_cast<std::size_t>(len)))
        len = static_cast<std::uint64_t>(static_cast<char const*>(nul) - bytes);
    if (len == 0) return qv::String();
    char* block = allocBytes(len);
    std::memcpy(block, bytes, static_cast<std::size_t>(len));
    block[len] = 0;
    return adoptString(block, len);
}

// A String of the len bytes at `bytes`, which the caller knows hold no NUL
// (a slice of another String): one allocation, no scan.
inline qv::String sliceString(char const* bytes, std::uint64_t len) {
    if (len == 0) return qv::String();
    char* block = allocBytes(len);
    std::memcpy(block, bytes, static_cast<std::size_t>(len));
    block[len] = 0;
    return adoptString(block, len);
}

// The one result buffer of the text modules: a malloc'd block that becomes a
// String's bytes without a copy. A writer either sizes it once for the worst
// case and puts bytes unchecked, or asks room(k) before writing, which grows
// the block by doubling. Allocation failure throws std::bad_alloc.
class TextOut {
public:
    // Room for `capacity` bytes and the terminating NUL.
    explicit TextOut(std::uint64_t capacity) : m_bytes(allocBytes(capacity)), m_cap(capacity) {}
    ~TextOut() { std::free(m_bytes); }
    TextOut(TextOut const&) = delete;
    TextOut& operator=(TextOut const&) = delete;

    // Within the capacity asked for: no check.
    void put(char c) { m_bytes[m_n++] = c; }
    void put(char const* p, std::uint64_t n) {
        std::memcpy(m_bytes + m_n, p, static_cast<std::size_t>(n));
        m_n += n;
    }
    // Room for k more bytes; returns the write position. advance(k) counts
    // what was written there.
    char* room(std::uint64_t k) {
        if (m_cap - m_n < k) grow(2 * (m_n + k));
        return m_bytes + m_n;
    }
    void advance(std::uint64_t k) { m_n += k; }
    char* data() { return m_bytes; }
    std::uint64_t size() const { return m_n; }

    // Hands the bytes, which hold no NUL, to a new String; the buffer is
    // empty afterwards.
    qv::String take() { return finish(m_n); }
    // The same for bytes that may hold a NUL: the text ends at the first one.
    qv::String takeToNul() {
        m_bytes[m_n] = 0;
        return finish(std::strlen(m_bytes));
    }

private:
    qv::String finish(std::uint64_t n) {
        char* block = m_bytes;
        block[n] = 0;
        // Give back most of an oversized block; a failed shrink keeps it.
        if (m_cap - n > n / 4 + 64)
            if (void* p = std::realloc(block, static_cast<std::size_t>(n) + 1)) block = static_cast<char*>(p);
        m_bytes = nullptr;
        m_n = m_cap = 0;
        return adoptString(block, n);
    }
    void grow(std::uint64_t capacity) {
        if (capacity >= SIZE_MAX) throw std::bad_alloc();
        void* p = std::realloc(m_bytes, static_cast<std::size_t>(capacity) + 1);
        if (!p) throw std::bad_alloc();
        m_bytes = static_cast<char*>(p);
        m_cap = capacity;
    }

    char* m_bytes;
    std::uint64_t m_cap;
    std::uint64_t m_n = 0;
};

// UTF-8 of a UTF-16 text: stops at the first 0 unit or after maxUnits units
// (UINT64_MAX: zero-terminated). A low surrogate where a character starts, or
// a high one without its low partner, becomes U+FFFD (EF BF BD). Null gives "".
qv::String utf16ToString(unsigned short const* units, std::uint64_t maxUnits);

// UTF-8 of a UTF-32 text, same stopping rule; values above 0x10FFFF become
// U+FFFD, surrogate values are written as their three-byte forms.
qv::String utf32ToString(unsigned int const* units, std::uint64_t maxUnits);

} // namespace impl
} // namespace qv
