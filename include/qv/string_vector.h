// qv::StringVector: the library's shared, changeable list of qv::String.
//
// A handle on a counted body that is changed in place: every copy of a handle
// sees every change made through any copy; dup() makes an independent list
// (whose elements still share their immutable string bodies). Element access
// checks no index; erase_at is the removal that tests it. Nothing reports an
// error; a failed allocation throws and leaves the list as it was. A body is
// used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "qv/refcounted.h"
#include "qv/string.h"
#include "qv/vector.h"

namespace qv {

namespace impl {

// The element array (first base) and the count. Spare slots always hold
// empty strings.
class StringVector : public ds::Vector<qv::String>, public RefCounted {
public:
    using ds::Vector<qv::String>::Vector;
    StringVector() = default;

    // Element 0, then separator + element for every later non-empty element.
    qv::String join(qv::String const& separator) const;
};

} // namespace impl

class StringVector : public RefersTo<IRefCounted> {
public:
    // An empty list without an array.
    StringVector();
    // Exactly the given strings, capacity = their count.
    StringVector(std::initializer_list<String> list);
    // n empty strings; size = capacity = n.
    explicit StringVector(std::size_t n);
    // The elements of v appended one by one (capacity grows 2, 4, 8, ...).
    StringVector(ds::Vector<String> const& v);

    // An independent list with the same elements.
    StringVector dup() const;
    // Exchanges the contents of the two bodies; every copy sees it.
    void swap(StringVector& other) noexcept { v().swap(other.v()); }
    void clear() noexcept { v().clear(); }
    // n slots, each sharing s's body; capacity n.
    void assign(std::size_t n, String const& s) { v().assign(n, s); }
    // n elements, new ones empty; any change of size sets the capacity to n.
    void resize(std::size_t n) { v().resize(n, false); }
    // Capacity exactly n (0 clears); below the size the tail is dropped.
    void reserve(std::size_t n) { v().reserve(n); }

    std::uint64_t size() const noexcept { return v().size(); }
    std::uint64_t capacity() const noexcept { return v().capacity(); }
    bool empty() const noexcept { return v().empty(); }
    // A copy of element i (sharing its body); i must be below the size.
    String operator[](std::size_t i) const { return v()[i]; }
    String front() const { return v().front(); }
    String back() const { return v().back(); }
    String* begin() noexcept { return v().begin(); }
    String const* begin() const noexcept { return v().begin(); }
    String* end() noexcept { return v().end(); }
    String const* end() const noexcept { return v().end(); }

    void push_back(String const& s) { v().push_back(s); }
    StringVector& operator<<(String const& s) {
        push_back(s);
        return *this;
    }
    // Nothing on an empty list.
    void pop_back() { v().pop_back(); }
    // Inserts before pos (pos at most the size).
    void insert(std::size_t pos, String const& s) { v().insert(pos, s); }
    // Removes element i (below the size) and returns it.
    String extract(std::size_t i) { return v().extract(i); }
    // False, and no change, when i is at or past the end.
    bool erase_at(std::size_t i) { return v().erase_at(i); }

    // ["", "a"] -> ",a"; ["a", "", "b"] -> "a,b": empty elements after the
    // first add neither text nor separator.
    String join(String const& separator) const { return v().join(separator); }
    // Index of the first element equal to s (compareNoCase with ignoreCase), or -1.
    std::int64_t find(String const& s, bool ignoreCase = false) const;
    bool contains(String const& s, bool ignoreCase = false) const { return find(s, ignoreCase) >= 0; }
    // Removes every element that find would match; returns how many.
    std::uint64_t erase(String const& s, bool ignoreCase = false);
    // Same size and elements; unordered: every element of other occurs here
    // (multiplicity not counted, so ["a", "a", "b"] equals ["a", "b", "b"]).
    bool equalTo(StringVector const& other, bool ordered = true, bool ignoreCase = false) const;
    // Order-dependent combination of the element hashes; 0 for [].
    std::uint64_t hash() const;

    // ---- Natural-order sorting ----

    // Sorts this list's body in place (every copy sees it), ascending by
    // compareNatural, or by compareNoCase when noCase is set; the first flag
    // is not read. Names that compare as 0 may end in any order. Since
    // compareNatural is not transitive ("a2" < "a10" < "a1b" < "a2"), such
    // lists come out in some order, but always whole.
    void sort(bool first, bool noCase);
    // A sorted dup(); this list keeps its order.
    StringVector sorted(bool first, bool noCase) const;

    // ---- end of natural-order sorting ----

private:
    impl::StringVector& v() noexcept { return *static_cast<impl::StringVector*>(body); }
    impl::StringVector const& v() const noexcept { return *static_cast<impl::StringVector const*>(body); }
};

} // namespace qv
