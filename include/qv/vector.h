// qv::ds::Vector<T>: the library's one growable array.
//
// A value class: no handle, no count, no virtual operation. Every capacity is
// exactly what an operation asks for; the only automatic growth is the doubling
// of an append into a full array (2 slots when empty), and removals never
// shrink the array. Trivially copyable elements move as raw bytes and new
// arrays of them are left uninitialised; class-type elements are
// default-constructed and copied by assignment. A failed allocation throws the
// allocator's exception and leaves the vector as it was. Element access checks
// nothing; erase_at is the removal that tests its index. Not synchronised.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace qv::ds {

template <class T>
class Vector {
    static constexpr bool kRaw = std::is_trivially_copyable_v<T>;

public:
    using value_type = T;

    Vector() noexcept = default;

    Vector(std::initializer_list<T> list) : m_items(allocate(list.size())) {
        guarded(m_items, [&] {
            std::uint64_t i = 0;
            for (T const& v : list) m_items[i++] = v;
        });
        m_size = m_capacity = list.size();
    }

    // n slots (allocated also for n 0); with fill every element is value.
    Vector(std::uint64_t n, bool fill, T const& value = T()) : m_items(allocate(n)) {
        if (fill) guarded(m_items, [&] { fillRange(m_items, 0, n, value); });
        m_size = m_capacity = n;
    }
    // A string literal is no fill flag: Vector<String>(3, "x") must not
    // compile as three empty strings.
    template <class P>
    Vector(std::uint64_t, P*) = delete;
    template <class P>
    Vector(std::uint64_t, P*, T const&) = delete;

    Vector(Vector const& other) : m_items(cloneOf(other)) { m_size = m_capacity = other.m_size; }

    Vector(Vector&& other) noexcept
        : m_items(other.m_items), m_size(other.m_size), m_capacity(other.m_capacity) {
        other.m_items = nullptr;
        other.m_size = other.m_capacity = 0;
    }

    ~Vector() { delete[] m_items; }

    // Deep copy into a new array of exactly other's size.
    Vector& operator=(Vector const& other) {
        T* fresh = cloneOf(other);
        T* old = m_items;
        m_items = fresh;
        m_size = m_capacity = other.m_size;
        delete[] old;
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            delete[] m_items;
            m_items = other.m_items;
            m_size = other.m_size;
            m_capacity = other.m_capacity;
            other.m_items = nullptr;
            other.m_size = other.m_capacity = 0;
        }
        return *this;
    }

    // Accessors. None checks its index.
    std::uint64_t size() const noexcept { return m_size; }
    std::uint64_t capacity() const noexcept { return m_capacity; }
    bool empty() const noexcept { return m_size == 0; }
    T* data() noexcept { return m_items; }
    T const* data() const noexcept { return m_items; }
    T const* cdata() const noexcept { return m_items; }
    T& operator[](std::uint64_t i) noexcept { return m_items[i]; }
    T const& operator[](std::uint64_t i) const noexcept { return m_items[i]; }
    T& front() noexcept { return m_items[0]; }
    T const& front() const noexcept { return m_items[0]; }
    T& back() noexcept { return m_items[m_size - 1]; }
    T const& back() const noexcept { return m_items[m_size - 1]; }
    T* begin() noexcept { return m_items; }
    T const* begin() const noexcept { return m_items; }
    T* end() noexcept { return m_items + m_size; }
    T const* end() const noexcept { return m_items + m_size; }

    // Releases the array: items null, size and capacity 0.
    void clear() noexcept { release(); }

    // Replaces the contents by n copies of value in a new array of exactly n
    // slots; value may be an element of this vector.
    void assign(std::uint64_t n, T const& value) {
        T* fresh = allocate(n);
        guarded(fresh, [&] { fillRange(fresh, 0, n, value); });
        T* old = m_items;
        m_items = fresh;
        m_size = m_capacity = n;
        delete[] old;
    }

    // Sets the capacity to exactly n, also below the size (which then drops
    // the tail); 0 releases the array.
    void reserve(std::uint64_t n) {
        if (n == 0) return release();
        if (n != m_capacity) reallocate(n);
    }

    // Sets the size to n; with fill the new elements get value. Any n other
    // than the size and the capacity reallocates to exactly n slots.
    void resize(std::uint64_t n, bool fill = false, T const& value = T()) {
        if (n == m_size) return;
        T copy = fill ? T(value) : T();
        if (n == 0) return release();
        if (n != m_capacity) reallocate(n);
        if (fill && m_size < n) fillRange(m_items, m_size, n, copy);
        m_size = n;
    }
    template <class P>
    void resize(std::uint64_t, P*) = delete;
    template <class P>
    void resize(std::uint64_t, P*, T const&) = delete;

    // Appends a copy of value (value may be an element of this vector).
    void push_back(T const& value) {
        T copy(value);
        if (m_size == m_capacity) grow();
        m_items[m_size] = std::move(copy);
        ++m_size;
    }

    // Removes the last element; nothing on an empty vector.
    void pop_back() {
        if (m_size == 0) return;
        --m_size;
        m_items[m_size] = defaultElement();
    }

    // Inserts a copy of value before index pos (pos at most size).
    void insert(std::uint64_t pos, T const& value) {
        if (pos == m_size) return push_back(value);
        T copy(value); // value may live in the shifted range
        if (m_size == m_capacity) grow();
        for (std::uint64_t j = m_size; j > pos; --j) m_items[j] = m_items[j - 1];
        ++m_size;
        m_items[pos] = std::move(copy);
    }

    // Removes element i (below size) and returns it.
    T extract(std::uint64_t i) {
        T result(m_items[i]);
        removeAt(i);
        return result;
    }

    // Removes element i when it is below the size; false otherwise.
    bool erase_at(std::uint64_t i) {
        if (i >= m_size) return false;
        removeAt(i);
        return true;
    }

    // Removes every element equal to value, keeping the order of the rest;
    // returns how many went. Value may be an element of this vector.
    std::uint64_t erase(T const& value) {
        if (m_size == 0) return 0;
        T const probe(value);
        std::uint64_t out = 0;
        for (std::uint64_t in = 0; in < m_size; ++in) {
            if (m_items[in] == probe) continue;
            if (out != in) m_items[out] = m_items[in];
            ++out;
        }
        std::uint64_t const removed = m_size - out;
        for (std::uint64_t j = out; j < m_size; ++j) m_items[j] = defaultElement();
        m_size = out;
        return removed;
    }

    // Index of the first element equal to value, or -1.
    std::int64_t find(T const& value) const {
        for (std::uint64_t i = 0; i < m_size; ++i)
            if (m_items[i] == value) return static_cast<std::int64_t>(i);
        return -1;
    }

    bool contains(T const& value) const { return find(value) >= 0; }

    // Exchanges items, size and capacity; allocates nothing.
    void swap(Vector& other) noexcept {
        std::swap(m_items, other.m_items);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    static T defaultElement() {
        if constexpr (kRaw) {
            // All bytes zero, whatever T's own initialisers would say.
            alignas(T) unsigned char bytes[sizeof(T)] = {};
            T v;
            std::memcpy(static_cast<void*>(&v), bytes, sizeof(T));
            return v;
        } else {
            return T();
        }
    }

    // A new array of n slots; a count whose byte size does not fit is refused
    // like any other impossible request.
    static T* allocate(std::uint64_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return new T[static_cast<std::size_t>(n)];
    }

    // Runs fill on a new array; if it throws, the array is freed and the
    // exception goes on, so a failed copy leaves nothing behind.
    template <class F>
    static void guarded(T* fresh, F&& fill) {
        try {
            fill();
        } catch (...) {
            delete[] fresh;
            throw;
        }
    }

    static void copyRange(T* dst, T const* src, std::uint64_t n) {
        if (n == 0) return;
        if constexpr (kRaw) {
            std::memcpy(static_cast<void*>(dst), static_cast<void const*>(src), n * sizeof(T));
        } else {
            for (std::uint64_t i = 0; i < n; ++i) dst[i] = src[i];
        }
    }

    static void fillRange(T* dst, std::uint64_t from, std::uint64_t to, T const& value) {
        for (std::uint64_t i = from; i < to; ++i) dst[i] = value;
    }

    static T* cloneOf(Vector const& other) {
        T* fresh = allocate(other.m_size);
        guarded(fresh, [&] { copyRange(fresh, other.m_items, other.m_size); });
        return fresh;
    }

    void reallocate(std::uint64_t n) {
        T* fresh = allocate(n);
        std::uint64_t const k = m_size < n ? m_size : n;
        guarded(fresh, [&] { copyRange(fresh, m_items, k); });
        T* old = m_items;
        m_items = fresh;
        m_size = k;
        m_capacity = n;
        delete[] old;
    }

    void grow() {
        if (m_size == 0) return reallocate(2);
        if (m_size > std::numeric_limits<std::uint64_t>::max() / 2) throw std::bad_array_new_length();
        reallocate(m_size * 2);
    }

    void release() noexcept {
        T* old = m_items;
        m_items = nullptr;
        m_size = m_capacity = 0;
        delete[] old;
    }

    void removeAt(std::uint64_t i) {
        for (std::uint64_t j = i + 1; j < m_size; ++j) m_items[j - 1] = m_items[j];
        m_items[m_size - 1] = defaultElement();
        --m_size;
    }

    T* m_items = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_capacity = 0;
};

} // namespace qv::ds
