// Natural order: trailing numbers, compareNatural and StringVector sorting.
//
// Everything here works on byte ranges of the strings' own bytes, so a
// comparison allocates nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "qv/log.h"
#include "qv/string.h"
#include "qv/string_vector.h"
#include "text/ascii.h"
#include "text/string_body.h"

namespace qv {

namespace {

constexpr std::uint64_t kNoSeq = ~std::uint64_t(0);

struct Range {
    unsigned char const* p;
    std::size_t n;
};

inline Range rangeOf(String const& s) {
    return {reinterpret_cast<unsigned char const*>(s.buf()), static_cast<std::size_t>(s.len())};
}

inline Range rangeOf(char const* text) {
    if (!text) return {nullptr, 0};
    return {reinterpret_cast<unsigned char const*>(text), std::strlen(text)};
}

inline bool isTrimmed(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool isDigitByte(unsigned char c) { return c >= '0' && c <= '9'; }
inline int fold(unsigned char c) { return impl::ascii::foldedSigned(c); }

Range trimmed(Range r) {
    while (r.n > 0 && isTrimmed(r.p[0])) {
        ++r.p;
        --r.n;
    }
    while (r.n > 0 && isTrimmed(r.p[r.n - 1])) --r.n;
    return r;
}

// Three-way comparison folding ASCII case, bytes taken as signed; a proper
// prefix sorts first.
int compareFolded(Range a, Range b) {
    std::size_t const n = a.n < b.n ? a.n : b.n;
    for (std::size_t i = 0; i < n; ++i) {
        if (a.p[i] == b.p[i]) continue;
        int const x = fold(a.p[i]);
        int const y = fold(b.p[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.n < b.n ? -1 : (a.n > b.n ? 1 : 0);
}

inline bool sameBytes(Range a, Range b) {
    return a.n == b.n && (a.n == 0 || std::memcmp(a.p, b.p, a.n) == 0);
}

inline bool equalFolded(Range a, Range b) { return a.n == b.n && compareFolded(a, b) == 0; }

// Longest run of digits that an unsigned 64-bit parse reads without its
// narrowing warning.
constexpr std::size_t kSeqDigits = 20;

// The decimal parse of a trailing number: the value modulo 2^64, as the
// unsigned 64-bit integer parse reads a run of digits, and (when asked) the
// parse's narrowing warning for a run longer than the type's 20 digits.
std::uint64_t parseTrailingNumber(unsigned char const* digits, std::size_t n, bool logNarrowing) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value = value * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    if (logNarrowing && n > kSeqDigits) {
        String const text = impl::makeString(reinterpret_cast<char const*>(digits), n);
        char decimal[24];
        std::snprintf(decimal, sizeof decimal, "%llu", static_cast<unsigned long long>(value));
        logWarning("Narrowed %s to %s (%s).", text.buf(), "UInt64", decimal);
    }
    return value;
}

// A text split into its base and the value of its trailing digits.
struct Split {
    Range text;
    std::size_t baseN; // bytes before the trailing digits
    std::uint64_t seq;

    bool hasSeq() const { return baseN < text.n; }
    std::size_t digits() const { return text.n - baseN; }
};

Split splitRange(Range r, bool logNarrowing) {
    std::size_t k = r.n;
    while (k > 0 && isDigitByte(r.p[k - 1])) --k;
    Split s{r, k, kNoSeq};
    if (s.hasSeq()) s.seq = parseTrailingNumber(r.p + k, r.n - k, logNarrowing);
    return s;
}

inline Range baseOf(Split const& s) { return {s.text.p, s.baseN}; }

// The steps after the equality test, given the folded comparison of the two
// trimmed texts.
inline int decide(Split const& a, Split const& b, int folded) {
    bool const sa = a.hasSeq();
    bool const sb = b.hasSeq();
    if (sa && sb && sameBytes(baseOf(a), baseOf(b))) return a.seq < b.seq ? -1 : (a.seq > b.seq ? 1 : 0);
    if (sa && !sb && equalFolded(baseOf(a), b.text)) return 1;
    if (!sa && sb && equalFolded(a.text, baseOf(b))) return -1;
    return folded;
}

int compareNaturalRanges(Range a, Range b) {
    Range const ta = trimmed(a);
    Range const tb = trimmed(b);
    // Equal bytes are equal when folded too, so one folded walk answers both
    // the equality test and the final fallback.
    int const folded = compareFolded(ta, tb);
    if (folded == 0) return 0;
    Split const sa = splitRange(ta, true);
    Split const sb = splitRange(tb, true);
    return decide(sa, sb, folded);
}

// Stable merge sort whose every access is bounded by index checks, so an
// inconsistent comparison (compareNatural is not transitive) can scramble
// the order but never leave the array.
template <class T, class Less>
void boundedSort(T* a, std::size_t n, Less less) {
    constexpr std::size_t kRun = 16;
    for (std::size_t lo = 0; lo < n; lo += kRun) {
        std::size_t const hi = lo + kRun < n ? lo + kRun : n;
        for (std::size_t i = lo + 1; i < hi; ++i) {
            T x = a[i];
            std::size_t j = i;
            for (; j > lo && less(x, a[j - 1]); --j) a[j] = a[j - 1];
            a[j] = x;
        }
    }
    if (n <= kRun) return;
    std::vector<T> scratch(n);
    T* src = a;
    T* dst = scratch.data();
    for (std::size_t width = kRun; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            std::size_t const mid = lo + width < n ? lo + width : n;
            std::size_t const hi = lo + 2 * width < n ? lo + 2 * width : n;
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) dst[k++] = less(src[j], src[i]) ? src[j++] : src[i++];
            while (i < mid) dst[k++] = src[i++];
            while (j < hi) dst[k++] = src[j++];
        }
        std::swap(src, dst);
    }
    if (src != a) std::copy(src, src + n, a);
}

// A sort element: its trimmed text split once up front, plus its first 16
// bytes folded and packed so that most comparisons never touch the text
// (sorting is bound by memory, not by compares). A trailing number long
// enough to make the parse warn is left to the full comparison, which warns
// as every direct call does.
constexpr std::size_t kWords = 2;
constexpr std::size_t kPrefix = 8 * kWords;

struct SortKey {
    // Folded bytes, each XOR 0x80 (signed order), big-endian, 0-padded.
    std::uint64_t prefix[kWords];
    Split split;
    std::size_t index;
    std::uint16_t upper; // bit i: byte i is 'A' to 'Z'

    bool warns() const { return split.digits() > kSeqDigits; }
};

SortKey makeKey(Split const& split, std::size_t index) {
    SortKey k{{}, split, index, 0};
    Range const t = split.text;
    for (std::size_t i = 0; i < kPrefix; ++i) {
        std::uint64_t mapped = 0;
        if (i < t.n) {
            mapped = static_cast<unsigned char>(fold(t.p[i])) ^ 0x80u;
            if (t.p[i] >= 'A' && t.p[i] <= 'Z') k.upper = static_cast<std::uint16_t>(k.upper | (1u << i));
        }
        std::uint64_t& w = k.prefix[i / 8];
        w = (w << 8) | mapped;
    }
    return k;
}

// compareFolded of the two texts. Packed prefixes that differ decide at
// once: a padding 0 can only meet a real byte 0x80 (also 0) or end the
// shorter text, which then is a proper prefix of the other.
inline int foldedKeys(SortKey const& x, SortKey const& y) {
    for (std::size_t w = 0; w < kWords; ++w)
        if (x.prefix[w] != y.prefix[w]) return x.prefix[w] < y.prefix[w] ? -1 : 1;
    std::size_t const xn = x.split.text.n, yn = y.split.text.n;
    if (xn <= kPrefix && yn <= kPrefix) return xn < yn ? -1 : (xn > yn ? 1 : 0);
    return compareFolded(x.split.text, y.split.text);
}

// Whether the first n bytes of x and of y are equal folded (exact == false)
// or byte for byte (exact == true).
inline bool sameHead(SortKey const& x, SortKey const& y, std::size_t n, bool exact) {
    if (n > kPrefix) {
        Range const a{x.split.text.p, n}, b{y.split.text.p, n};
        return exact ? sameBytes(a, b) : compareFolded(a, b) == 0;
    }
    for (std::size_t w = 0; w < kWords && 8 * w < n; ++w) {
        std::size_t const bytes = n - 8 * w < 8 ? n - 8 * w : 8;
        unsigned const drop = static_cast<unsigned>(8 * (8 - bytes)); // bytes >= 1
        if ((x.prefix[w] >> drop) != (y.prefix[w] >> drop)) return false;
    }
    unsigned const bits = (1u << n) - 1;
    return !exact || ((x.upper ^ y.upper) & bits) == 0;
}

// decide() on keys.
inline int decideKeys(SortKey const& x, SortKey const& y, int folded) {
    Split const& a = x.split;
    Split const& b = y.split;
    bool const sa = a.hasSeq();
    bool const sb = b.hasSeq();
    if (sa && sb && a.baseN == b.baseN && sameHead(x, y, a.baseN, true))
        return a.seq < b.seq ? -1 : (a.seq > b.seq ? 1 : 0);
    if (sa && !sb && a.baseN == b.text.n && sameHead(x, y, a.baseN, false)) return 1;
    if (!sa && sb && a.text.n == b.baseN && sameHead(x, y, b.baseN, false)) return -1;
    return folded;
}

bool naturalLess(SortKey const& x, SortKey const& y) {
    if (x.warns() || y.warns()) return compareNaturalRanges(x.split.text, y.split.text) < 0;
    int const folded = foldedKeys(x, y);
    return folded != 0 && decideKeys(x, y, folded) < 0;
}

bool noCaseLess(SortKey const& x, SortKey const& y) { return foldedKeys(x, y) < 0; }

} // namespace

bool String::splitSeq(String& base, unsigned long long& seq) const {
    Split const s = splitRange(rangeOf(*this), true);
    seq = s.seq;
    // The base is the trimmed text: a body of its own even when nothing was cut.
    base = impl::sliceString(buf(), s.baseN);
    return s.hasSeq();
}

bool String::splitSeq(String& base, unsigned long& seq) const {
    unsigned long long v = 0;
    bool const ok = splitSeq(base, v);
    seq = static_cast<unsigned long>(v);
    return ok;
}

String String::seqBase() const {
    Split const s = splitRange(rangeOf(*this), true);
    return s.hasSeq() ? impl::sliceString(buf(), s.baseN) : *this;
}

std::uint64_t String::seqValue() const { return splitRange(rangeOf(*this), true).seq; }

int String::compareNatural(String other) const {
    return compareNaturalRanges(rangeOf(*this), rangeOf(other));
}

int String::compareNatural(char const* a, char const* b) {
    return compareNaturalRanges(rangeOf(a), rangeOf(b));
}

void StringVector::sort(bool, bool noCase) {
    std::size_t const n = static_cast<std::size_t>(size());
    if (n < 2) return;
    String* items = begin();
    std::vector<SortKey> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
        Range const r = rangeOf(items[i]);
        keys[i] = makeKey(noCase ? Split{r, r.n, kNoSeq} : splitRange(trimmed(r), false), i);
    }
    if (noCase)
        boundedSort(keys.data(), n, [](SortKey const& x, SortKey const& y) { return noCaseLess(x, y); });
    else
        boundedSort(keys.data(), n, [](SortKey const& x, SortKey const& y) { return naturalLess(x, y); });
    // The keys point into the bodies, so hold every handle until all are placed.
    std::vector<String> held(items, items + n);
    for (std::size_t i = 0; i < n; ++i) items[i] = held[keys[i].index];
}

StringVector StringVector::sorted(bool first, bool noCase) const {
    StringVector copy = dup();
    copy.sort(first, noCase);
    return copy;
}

} // namespace qv
