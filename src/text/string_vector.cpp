// StringVector: joining, search and erase by text, and the ordered and
// unordered equality; the shared body lives in the handle.
#include "qv/string_vector.h"

#include <cstring>

#include "text/string_body.h"

namespace qv {

using impl::bodyOf;

namespace impl {

// One pass to measure, one to copy: linear however many pieces there are.
qv::String StringVector::join(qv::String const& separator) const {
    std::uint64_t const n = size();
    if (n == 0) return qv::String();
    qv::String const* items = data();
    impl::String const* sep = bodyOf(separator);
    std::uint64_t total = items[0].len();
    std::uint64_t pieces = 0;
    std::uint64_t lastPiece = 0;
    for (std::uint64_t i = 1; i < n; ++i) {
        std::uint64_t l = items[i].len();
        if (l == 0) continue;
        total += sep->len() + l;
        ++pieces;
        lastPiece = i;
    }
    if (pieces == 0) return items[0];
    // "" + "" + s keeps s's own body, as a concatenation would.
    if (items[0].isEmpty() && sep->len() == 0 && pieces == 1) return items[lastPiece];
    char* block = allocBytes(total);
    char* out = block;
    std::memcpy(out, items[0].buf(), items[0].len());
    out += items[0].len();
    for (std::uint64_t i = 1; i < n; ++i) {
        impl::String const* b = bodyOf(items[i]);
        if (b->len() == 0) continue;
        std::memcpy(out, sep->buf(), sep->len());
        out += sep->len();
        std::memcpy(out, b->buf(), b->len());
        out += b->len();
    }
    *out = 0;
    return adoptString(block, total);
}

} // namespace impl

StringVector::StringVector() : RefersTo(new impl::StringVector()) {}

StringVector::StringVector(std::initializer_list<String> list) : RefersTo(new impl::StringVector(list)) {}

StringVector::StringVector(std::size_t n) : RefersTo(new impl::StringVector(n, false)) {}

StringVector::StringVector(ds::Vector<String> const& from) : StringVector() {
    for (String const& s : from) v().push_back(s);
}

StringVector StringVector::dup() const {
    StringVector copy;
    for (String const& s : v()) copy.v().push_back(s);
    return copy;
}

namespace {

inline bool matches(String const& element, String const& s, bool ignoreCase) {
    return ignoreCase ? s.compareNoCase(element) == 0 : s == element;
}

} // namespace

std::int64_t StringVector::find(String const& s, bool ignoreCase) const {
    impl::StringVector const& items = v();
    for (std::uint64_t i = 0; i < items.size(); ++i)
        if (matches(items[i], s, ignoreCase)) return static_cast<std::int64_t>(i);
    return -1;
}

// One compaction pass; the survivors keep their order, as repeated
// extraction of the first match would leave them.
std::uint64_t StringVector::erase(String const& s, bool ignoreCase) {
    impl::StringVector& items = v();
    String const probe(s); // s may be an element of this list
    std::uint64_t const n = items.size();
    std::uint64_t out = 0;
    for (std::uint64_t in = 0; in < n; ++in) {
        if (matches(items[in], probe, ignoreCase)) continue;
        if (out != in) items[out] = items[in];
        ++out;
    }
    std::uint64_t const removed = n - out;
    // pop_back resets each vacated slot to an empty string and keeps the
    // array, where a shrinking resize would reallocate.
    for (std::uint64_t j = 0; j < removed; ++j) items.pop_back();
    return removed;
}

bool StringVector::equalTo(StringVector const& other, bool ordered, bool ignoreCase) const {
    if (body == other.body) return true;
    impl::StringVector const& a = v();
    impl::StringVector const& b = other.v();
    if (a.size() != b.size()) return false;
    if (a.size() == 0) return true;
    if (ordered) {
        for (std::uint64_t i = 0; i < a.size(); ++i)
            if (a[i].compare(b[i], ignoreCase) != 0) return false;
        return true;
    }
    for (String const& e : b)
        if (find(e, ignoreCase) < 0) return false;
    return true;
}

std::uint64_t StringVector::hash() const {
    std::uint64_t h = 0;
    for (String const& e : v()) h ^= (h << 6) + (h >> 2) + e.hash() + std::uint64_t{0x9e3779b9u};
    return h;
}

} // namespace qv
