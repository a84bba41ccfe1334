// String search, slicing, trimming, replacing and splitting, on the bytes of
// the text; ASCII case folding only. 64-bit positions inside.
#include <climits>
#include <cstring>

#include "qv/string.h"
#include "qv/string_vector.h"
#include "text/ascii.h"
#include "text/string_body.h"

namespace qv {

using impl::bodyOf;
using impl::sliceString;

namespace {

// Positions are 64-bit here so that texts beyond 2 GiB search correctly; only
// the public find/rfind narrow them.
constexpr std::uint64_t kNone = UINT64_MAX;

using impl::ascii::fold;
using impl::ascii::isLetter;

// A match beyond INT_MAX becomes -1, the same answer as no match, because the public result is an
// int.
inline int toPosition(std::uint64_t p) {
    return (p == kNone || p > static_cast<std::uint64_t>(INT_MAX)) ? -1 : static_cast<int>(p);
}

// Whether the n bytes at a and b are equal, folding ASCII case when asked.
inline bool sameBytes(char const* a, char const* b, std::uint64_t n, bool ic) {
    if (!ic) return std::memcmp(a, b, n) == 0;
    for (std::uint64_t i = 0; i < n; ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

std::uint64_t findByte(char const* t, std::uint64_t len, char c, bool ic, std::uint64_t start) {
    if (c == 0 || start >= len) return kNone;
    if (!ic || !isLetter(c)) {
        void const* p = std::memchr(t + start, c, len - start);
        return p ? static_cast<std::uint64_t>(static_cast<char const*>(p) - t) : kNone;
    }
    char const f = fold(c);
    for (std::uint64_t i = start; i < len; ++i)
        if (fold(t[i]) == f) return i;
    return kNone;
}

// The offset counts bytes skipped at the end: in "abcb", looking for 'b' gives 3 with offset 0 and
// 1 with offset 1.
std::uint64_t rfindByte(char const* t, std::uint64_t len, char c, bool ic, std::uint64_t offset) {
    if (c == 0 || offset >= len) return kNone;
    char const f = ic ? fold(c) : c;
    // The test runs before the decrement, so the first index read is len - offset - 1 and index 0
    // is still visited without the unsigned counter wrapping.
    for (std::uint64_t i = len - offset; i-- > 0;)
        if ((ic ? fold(t[i]) : t[i]) == f) return i;
    return kNone;
}

std::uint64_t findRange(char const* t, std::uint64_t len, char const* n, std::uint64_t nlen, bool ic,
                        std::uint64_t start) {
    if (nlen == 0 || start >= len || nlen > len - start) return kNone;
    std::uint64_t const last = len - nlen; // last candidate start
    if (!ic || !isLetter(n[0])) {
        // The first byte is located with memchr, the rest compared in place.
        std::uint64_t i = start;
        while (i <= last) {
            void const* p = std::memchr(t + i, n[0], last - i + 1);
            if (!p) return kNone;
            i = static_cast<std::uint64_t>(static_cast<char const*>(p) - t);
            if (sameBytes(t + i + 1, n + 1, nlen - 1, ic)) return i;
            ++i;
        }
        return kNone;
    }
    for (std::uint64_t i = start; i <= last; ++i)
        if (sameBytes(t + i, n, nlen, true)) return i;
    return kNone;
}

std::uint64_t rfindRange(char const* t, std::uint64_t len, char const* n, std::uint64_t nlen, bool ic,
                         std::uint64_t offset) {
    // A needle longer than the text has no candidate at all.
    if (nlen == 0 || offset >= len || nlen > len) return kNone;
    // The offset limits where a match may start, not where it ends. In "abcabc" with needle "abc",
    // offset 2 still gives 3, while offset 3 starts at index 2 and gives 0. The clamp below keeps
    // the first candidate from reading past the end.
    std::uint64_t i = len - 1 - offset;
    if (i > len - nlen) i = len - nlen;
    char const lastByte = ic ? fold(n[nlen - 1]) : n[nlen - 1];
    for (;; --i) {
        // Testing the last byte first rejects most candidates cheaply; sameBytes then needs only
        // the nlen - 1 bytes before it.
        char const b = t[i + nlen - 1];
        if ((ic ? fold(b) : b) == lastByte && sameBytes(t + i, n, nlen - 1, ic)) return i;
        // This must come before the loop's --i, since an unsigned index would wrap below zero.
        if (i == 0) return kNone;
    }
}

// Calls emit(begin, length) for every non-empty segment between separators.
template <class Emit>
void forEachSegment(char const* t, std::uint64_t len, char sep, bool ic, Emit&& emit) {
    // For "a,,b" the separators at 1 and 2 yield "a", then an empty segment that is skipped, then
    // "b". Without a further separator k becomes len, and b = len + 1 ends the loop.
    std::uint64_t b = 0;
    while (b < len) {
        std::uint64_t k = findByte(t, len, sep, ic, b);
        if (k == kNone) k = len;
        if (k > b) emit(t + b, k - b);
        b = k + 1;
    }
}

} // namespace

int String::find(char c, bool ignoreCase, std::size_t start) const {
    impl::String const* b = bodyOf(*this);
    return toPosition(findByte(b->buf(), b->len(), c, ignoreCase, start));
}

int String::find(String const& s, bool ignoreCase, std::size_t start) const {
    impl::String const* b = bodyOf(*this);
    impl::String const* n = bodyOf(s);
    return toPosition(findRange(b->buf(), b->len(), n->buf(), n->len(), ignoreCase, start));
}

int String::rfind(char c, bool ignoreCase, std::size_t offset) const {
    impl::String const* b = bodyOf(*this);
    return toPosition(rfindByte(b->buf(), b->len(), c, ignoreCase, offset));
}

int String::rfind(String const& s, bool ignoreCase, std::size_t offset) const {
    impl::String const* b = bodyOf(*this);
    impl::String const* n = bodyOf(s);
    return toPosition(rfindRange(b->buf(), b->len(), n->buf(), n->len(), ignoreCase, offset));
}

// Compares with kNone directly instead of going through toPosition, so a match beyond INT_MAX
// still counts.
bool String::contains(char c, bool ignoreCase) const {
    impl::String const* b = bodyOf(*this);
    return findByte(b->buf(), b->len(), c, ignoreCase, 0) != kNone;
}

bool String::contains(String const& s, bool ignoreCase) const {
    impl::String const* b = bodyOf(*this);
    impl::String const* n = bodyOf(s);
    return findRange(b->buf(), b->len(), n->buf(), n->len(), ignoreCase, 0) != kNone;
}

// Compares the first s.len() bytes in place: no search. An empty s is never
// a prefix (nor a suffix below).
bool String::startsWith(String const& s, bool ignoreCase) const {
    impl::String const* b = bodyOf(*this);
    impl::String const* n = bodyOf(s);
    // The length tests guard sameBytes, which reads n->len() bytes from both sides. An empty
    // prefix gives false, in line with find.
    return n->len() != 0 && n->len() <= b->len() && sameBytes(b->buf(), n->buf(), n->len(), ignoreCase);
}

// Compares the last s.len() bytes in place.
bool String::endsWith(String const& s, bool ignoreCase) const {
    impl::String const* b = bodyOf(*this);
    impl::String const* n = bodyOf(s);
    // The length test must precede the subtraction, which would wrap for a suffix longer than the
    // text.
    return n->len() != 0 && n->len() <= b->len() &&
           sameBytes(b->buf() + (b->len() - n->len()), n->buf(), n->len(), ignoreCase);
}

String String::substring(std::size_t pos, std::size_t n) const {
    impl::String const* b = bodyOf(*this);
    if (pos >= b->len()) return String();
    // Clamping n to the rest avoids computing pos + n, which could overflow when a caller passes a
    // huge n to mean "to the end".
    std::uint64_t rest = b->len() - pos;
    return sliceString(b->buf() + pos, n < rest ? n : rest);
}

String String::left(std::size_t n) const {
    impl::String const* b = bodyOf(*this);
    return sliceString(b->buf(), n < b->len() ? n : b->len());
}

String String::right(std::size_t n) const {
    impl::String const* b = bodyOf(*this);
    std::uint64_t k = n < b->len() ? n : b->len();
    return sliceString(b->buf() + (b->len() - k), k);
}

namespace {

// The text before (to) or after (from) the byte at p, keeping it when inclusive.
String cutAt(impl::String const* b, std::uint64_t p, bool before, bool inclusive) {
    // No match gives an empty string, not the whole text. For "a.b.c" and the last '.', p is 3:
    // the text before is "a.b", or "a.b." when inclusive, and the text after is "c" or ".c".
    if (p == kNone) return String();
    if (before) return sliceString(b->buf(), inclusive ? p + 1 : p);
    std::uint64_t from = inclusive ? p : p + 1;
    return sliceString(b->buf() + from, b->len() - from);
}

} // namespace

String String::toFirst(char c, bool inclusive) const {
    impl::String const* b = bodyOf(*this);
    return cutAt(b, findByte(b->buf(), b->len(), c, false, 0), true, inclusive);
}

String String::toLast(char c, bool inclusive) const {
    impl::String const* b = bodyOf(*this);
    return cutAt(b, rfindByte(b->buf(), b->len(), c, false, 0), true, inclusive);
}

String String::fromFirst(char c, bool inclusive) const {
    impl::String const* b = bodyOf(*this);
    return cutAt(b, findByte(b->buf(), b->len(), c, false, 0), false, inclusive);
}

String String::fromLast(char c, bool inclusive) const {
    impl::String const* b = bodyOf(*this);
    return cutAt(b, rfindByte(b->buf(), b->len(), c, false, 0), false, inclusive);
}

// The end loop stops at s, so a text of whitespace only shrinks to an empty slice instead of
// crossing over.
String String::trim(bool atStart, bool atEnd) const {
    impl::String const* b = bodyOf(*this);
    char const* t = b->buf();
    std::uint64_t s = 0, e = b->len();
    if (atStart)
        while (s < e && isWhitespace(t[s])) ++s;
    if (atEnd)
        while (e > s && isWhitespace(t[e - 1])) --e;
    return sliceString(t + s, e - s);
}

namespace {

// Membership table with one flag per byte value, so each trimmed byte costs one lookup whatever
// the set's size. The cast to unsigned char keeps bytes above 127 from becoming negative indexes
// where char is signed.
struct ByteSet {
    bool has[256] = {};
    explicit ByteSet(impl::String const* set) {
        for (std::uint64_t i = 0; i < set->len(); ++i) has[static_cast<unsigned char>(set->buf()[i])] = true;
    }
    bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};

} // namespace

String String::trimChars(String const& startSet, String const& endSet) const {
    impl::String const* b = bodyOf(*this);
    impl::String const* first = bodyOf(startSet);
    // An empty endSet means "use startSet at both ends". An empty startSet with a filled endSet
    // trims only the end, and two empty sets trim nothing.
    impl::String const* last = bodyOf(endSet)->len() ? bodyOf(endSet) : first;
    char const* t = b->buf();
    std::uint64_t s = 0, e = b->len();
    if (first->len()) {
        ByteSet in(first);
        while (s < e && in(t[s])) ++s;
    }
    if (last->len()) {
        ByteSet in(last);
        while (e > s && in(t[e - 1])) --e;
    }
    return sliceString(t + s, e - s);
}

namespace {

// One replacement pass over `text`: false when nothing matches. Counting the
// matches first lets the result be written into one exact block.
bool replacePass(impl::String const* text, impl::String const* from, impl::String const* to, bool ic,
                 String& result) {
    char const* t = text->buf();
    std::uint64_t const len = text->len(), fl = from->len(), tl = to->len();
    std::uint64_t count = 0;
    for (std::uint64_t p = findRange(t, len, from->buf(), fl, ic, 0); p != kNone;
         p = findRange(t, len, from->buf(), fl, ic, p + fl))
        ++count;
    if (count == 0) return false;
    // Matches do not overlap, so count * fl never exceeds len. Replacing "X" by "--" in "aXbX"
    // gives 4 - 2 + 4 = 6 bytes.
    std::uint64_t const total = len - count * fl + count * tl;
    char* block = impl::allocBytes(total);
    char* out = block;
    // End of the source text already handled. The search resumes exactly here, so p - done is the
    // unmatched stretch to copy before each replacement. This loop must repeat the counting loop's
    // searches exactly, or the block size would not fit.
    std::uint64_t done = 0;
    for (std::uint64_t p = findRange(t, len, from->buf(), fl, ic, 0); p != kNone;
         p = findRange(t, len, from->buf(), fl, ic, p + fl)) {
        std::memcpy(out, t + done, p - done);
        out += p - done;
        std::memcpy(out, to->buf(), tl);
        out += tl;
        done = p + fl;
    }
    std::memcpy(out, t + done, len - done);
    out += len - done;
    *out = 0;
    result = impl::adoptString(block, total);
    return true;
}

} // namespace

String String::replace(String const& from, String const& to, bool repeat, bool ignoreCase) const {
    impl::String const* b = bodyOf(*this);
    impl::String const* f = bodyOf(from);
    impl::String const* r = bodyOf(to);
    if (b->len() == 0) return String();
    if (f->len() == 0 || f->len() > b->len() || from == to) return *this;
    // A longer `to` can rebuild `from` across its edges ("aab", "ab" -> "bbaa"),
    // and each further pass would multiply the text: a pass that lengthens
    // the text is the last. Shrinking passes end by themselves; equal-length
    // ones keep the length and are bounded by the original length + 1.
    bool const once = !repeat || r->len() > f->len() ||
                      findRange(r->buf(), r->len(), f->buf(), f->len(), ignoreCase, 0) != kNone;
    std::uint64_t const maxPasses = once ? 1 : b->len() + 1;
    String current = *this;
    for (std::uint64_t pass = 0; pass < maxPasses; ++pass) {
        String next;
        if (!replacePass(bodyOf(current), f, r, ignoreCase, next)) break;
        current = std::move(next);
    }
    return current;
}

// A pass leaves no byte equal to `from` (each was replaced or deleted) unless
// `to` equals `from`, so repeating never changes the result of the first.
String String::replace(char from, char to, bool repeat, bool ignoreCase) const {
    (void)repeat;
    impl::String const* b = bodyOf(*this);
    std::uint64_t const len = b->len();
    if (len == 0) return String();
    char const* t = b->buf();
    // The result never outgrows the text, since each byte is kept, swapped or dropped. Deleting
    // '-' from "a-b-c" fills 3 of the 5 bytes, and the length handed over is taken from out, not
    // from len.
    char* block = impl::allocBytes(len);
    char* out = block;
    if (from != 0) {
        char const f = ignoreCase ? fold(from) : from;
        for (std::uint64_t i = 0; i < len; ++i) {
            char const c = t[i];
            if ((ignoreCase ? fold(c) : c) != f) {
                *out++ = c;
            } else if (to != 0) {
                *out++ = to;
            }
        }
    } else {
        std::memcpy(out, t, len);
        out += len;
    }
    *out = 0;
    return impl::adoptString(block, static_cast<std::uint64_t>(out - block));
}

// An empty replacement deletes the matches. With repeat, matches formed by closing a gap go too:
// "aabb" without "ab" is "ab" after one pass and empty after the next.
String String::remove(String const& s, bool repeat, bool ignoreCase) const {
    return replace(s, String(), repeat, ignoreCase);
}

// Relies on the byte replace treating a `to` of 0 as deletion.
String String::remove(char c, bool ignoreCase) const { return replace(c, 0, false, ignoreCase); }

namespace {

// Returns the text without the n bytes at p, or the text itself when p is kNone, which also covers
// an empty needle.
String cutOut(String const& self, impl::String const* b, std::uint64_t p, std::uint64_t n) {
    if (p == kNone) return self;
    std::uint64_t const total = b->len() - n;
    if (total == 0) return String();
    char* block = impl::allocBytes(total);
    std::memcpy(block, b->buf(), p);
    std::memcpy(block + p, b->buf() + p + n, b->len() - p - n);
    block[total] = 0;
    return impl::adoptString(block, total);
}

} // namespace

String String::removeFirst(String const& s, bool ignoreCase) const {
    impl::String const* b = bodyOf(*this);
    impl::String const* n = bodyOf(s);
    return cutOut(*this, b, findRange(b->buf(), b->len(), n->buf(), n->len(), ignoreCase, 0), n->len());
}

String String::removeLast(String const& s, bool ignoreCase) const {
    impl::String const* b = bodyOf(*this);
    impl::String const* n = bodyOf(s);
    return cutOut(*this, b, rfindRange(b->buf(), b->len(), n->buf(), n->len(), ignoreCase, 0), n->len());
}

// Every segmentation leaves out empty segments, so skipEmpty changes nothing.
// The pieces are counted first so the list is allocated once.
StringVector String::split(char sep, bool skipEmpty, bool ignoreCase) const {
    (void)skipEmpty;
    impl::String const* b = bodyOf(*this);
    std::uint64_t const len = b->len();
    char const* t = b->buf();
    if (len == 0) return StringVector{*this};
    if (sep == 0) {
        StringVector out(len);
        String* items = out.begin();
        for (std::uint64_t i = 0; i < len; ++i) items[i] = sliceString(t + i, 1);
        return out;
    }
    std::uint64_t count = 0;
    forEachSegment(t, len, sep, ignoreCase, [&](char const*, std::uint64_t) { ++count; });
    StringVector out(count);
    String* items = out.begin();
    forEachSegment(t, len, sep, ignoreCase,
                   [&](char const* p, std::uint64_t n) { *items++ = sliceString(p, n); });
    return out;
}

} // namespace qv
