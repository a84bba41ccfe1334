// The 73 typed vector handles of qv::ds: Int32Vector, Vec3fVector, ...
//
// Each class is a handle to a shared, reference-counted body holding a
// qv::ds::Vector of its element type: copying a handle shares the body, so a
// change through one copy (including writes through data() or operator[]) is
// seen through every copy; there is no deep copy. All classes have the same
// members (those of impl::TypedVector below) and differ only in element type
// and in the type code of their qv::BufRef view. The 13 unsuffixed double
// classes (Vec3Vector, Mat4Vector, ...) are classes of their own, not
// convertible to their `d` twins, but hold the same elements and make the same
// views (code Vec3d for both Vec3Vector and Vec3dVector).
//
// find, contains and erase use the element equality of qv/math.h: tolerant
// for the components of math values, exact for scalars (FloatVector and
// DoubleVector compare exactly), always equal in NullVector.
//
// Allocation is the only failure: the allocator's exception passes through
// (also for a count whose byte size does not fit in 64 bits) and nothing
// leaks. Accessors check nothing. Nothing is synchronised: a body and all its
// handles are used by one thread at a time.
//
//   qv::ds::Vec3fVector points{{0, 1, 2}};
//   qv::ds::Vec3fVector same = points;            // a second handle to the one body
//   same << qv::math::VecT<3, float>{3, 4, 5};    // points.size() is 2 as well
//   qv::BufRef view = points;                     // Vec3f view of both elements
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "qv/bufref.h"
#include "qv/math.h"
#include "qv/refcounted.h"
#include "qv/vector.h"

// The family, one row per class: X(class, BufRef code, element type) for the
// 60 classes with an element type of their own, TWIN(...) for the 13
// unsuffixed double classes that share their `d` twin's element type and code.
// clang-format off
#define QV_DS_TYPED_VECTOR_LIST(X, TWIN)                                   \
    X(NullVector, Null, decltype(nullptr))                                 \
    X(BoolVector, Bool, bool)                                              \
    X(CharVector, Char, signed char)                                       \
    X(ByteVector, Byte, unsigned char)                                     \
    X(Int16Vector, Int16, short)                                           \
    X(Int32Vector, Int32, int)                                             \
    X(Int64Vector, Int64, long long)                                       \
    X(UInt16Vector, UInt16, unsigned short)                                \
    X(UInt32Vector, UInt32, unsigned int)                                  \
    X(UInt64Vector, UInt64, unsigned long long)                            \
    X(FloatVector, Float, float)                                           \
    X(DoubleVector, Double, double)                                        \
    X(PtrVector, Ptr, void*)                                               \
    X(Vec2fVector, Vec2f, ::qv::math::VecT<2, float>)                      \
    X(Vec2dVector, Vec2d, ::qv::math::VecT<2, double>)                     \
    TWIN(Vec2Vector, Vec2d, ::qv::math::VecT<2, double>)                   \
    X(Vec2iVector, Vec2i, ::qv::math::VecT<2, int>)                        \
    X(Vec2uVector, Vec2u, ::qv::math::VecT<2, unsigned int>)               \
    X(Vec3fVector, Vec3f, ::qv::math::VecT<3, float>)                      \
    X(Vec3dVector, Vec3d, ::qv::math::VecT<3, double>)                     \
    TWIN(Vec3Vector, Vec3d, ::qv::math::VecT<3, double>)                   \
    X(Vec3iVector, Vec3i, ::qv::math::VecT<3, int>)                        \
    X(Vec3uVector, Vec3u, ::qv::math::VecT<3, unsigned int>)               \
    X(Vec4fVector, Vec4f, ::qv::math::VecT<4, float>)                      \
    X(Vec4dVector, Vec4d, ::qv::math::VecT<4, double>)                     \
    TWIN(Vec4Vector, Vec4d, ::qv::math::VecT<4, double>)                   \
    X(Vec4iVector, Vec4i, ::qv::math::VecT<4, int>)                        \
    X(Vec4uVector, Vec4u, ::qv::math::VecT<4, unsigned int>)               \
    X(Pos2fVector, Pos2f, ::qv::math::PosT<2, float>)                      \
    X(Pos2dVector, Pos2d, ::qv::math::PosT<2, double>)                     \
    TWIN(Pos2Vector, Pos2d, ::qv::math::PosT<2, double>)                   \
    X(Pos2iVector, Pos2i, ::qv::math::PosT<2, int>)                        \
    X(Pos3fVector, Pos3f, ::qv::math::PosT<3, float>)                      \
    X(Pos3dVector, Pos3d, ::qv::math::PosT<3, double>)                     \
    TWIN(Pos3Vector, Pos3d, ::qv::math::PosT<3, double>)                   \
    X(Pos3iVector, Pos3i, ::qv::math::PosT<3, int>)                        \
    X(QuatfVector, Quatf, ::qv::math::QuatT<float>)                        \
    X(QuatdVector, Quatd, ::qv::math::QuatT<double>)                       \
    TWIN(QuatVector, Quatd, ::qv::math::QuatT<double>)                     \
    X(RgbfVector, Rgbf, ::qv::math::RgbT<float>)                           \
    X(RgbdVector, Rgbd, ::qv::math::RgbT<double>)                          \
    TWIN(RgbVector, Rgbd, ::qv::math::RgbT<double>)                        \
    X(Rgb8Vector, Rgb8, ::qv::math::RgbT<unsigned char>)                   \
    X(RgbafVector, Rgbaf, ::qv::math::RgbaT<float>)                        \
    X(RgbadVector, Rgbad, ::qv::math::RgbaT<double>)                       \
    TWIN(RgbaVector, Rgbad, ::qv::math::RgbaT<double>)                     \
    X(Rgba8Vector, Rgba8, ::qv::math::RgbaT<unsigned char>)                \
    X(Mat3fVector, Mat3f, ::qv::math::MatT<3, float>)                      \
    X(Mat3dVector, Mat3d, ::qv::math::MatT<3, double>)                     \
    TWIN(Mat3Vector, Mat3d, ::qv::math::MatT<3, double>)                   \
    X(Mat3iVector, Mat3i, ::qv::math::MatT<3, int>)                        \
    X(Mat4fVector, Mat4f, ::qv::math::MatT<4, float>)                      \
    X(Mat4dVector, Mat4d, ::qv::math::MatT<4, double>)                     \
    TWIN(Mat4Vector, Mat4d, ::qv::math::MatT<4, double>)                   \
    X(Mat4iVector, Mat4i, ::qv::math::MatT<4, int>)                        \
    X(XformfVector, Xformf, ::qv::math::XformT<float>)                     \
    X(XformdVector, Xformd, ::qv::math::XformT<double>)                    \
    TWIN(XformVector, Xformd, ::qv::math::XformT<double>)                  \
    X(XformiVector, Xformi, ::qv::math::XformT<int>)                       \
    X(AabbfVector, Aabbf, ::qv::math::AabbT<float>)                        \
    X(AabbdVector, Aabbd, ::qv::math::AabbT<double>)                       \
    TWIN(AabbVector, Aabbd, ::qv::math::AabbT<double>)                     \
    X(AabbiVector, Aabbi, ::qv::math::AabbT<int>)                          \
    X(ObbfVector, Obbf, ::qv::math::ObbT<float>)                           \
    X(ObbdVector, Obbd, ::qv::math::ObbT<double>)                          \
    TWIN(ObbVector, Obbd, ::qv::math::ObbT<double>)                        \
    X(ObbiVector, Obbi, ::qv::math::ObbT<int>)                             \
    X(HsvfVector, Hsvf, ::qv::math::HsvT<float>)                           \
    X(HsvdVector, Hsvd, ::qv::math::HsvT<double>)                          \
    X(HslfVector, Hslf, ::qv::math::HslT<float>)                           \
    X(HsldVector, Hsld, ::qv::math::HslT<double>)                          \
    X(Argb8Vector, Argb8, ::qv::math::Argb8)                               \
    X(ColorRefVector, ColorRef, ::qv::math::ColorRef)
// clang-format on

namespace qv::ds {

namespace impl {

// Body of every typed vector: the generic vector first, the counting base
// second, no data of its own. One body type per element type.
template <class T>
class Vector : public ds::Vector<T>, public RefCounted {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                  "typed vector elements are plain values");

public:
    Vector() noexcept = default;

    // An array of exactly n elements (zero-length for 0), filled when asked.
    Vector(std::uint64_t n, bool fill, T const& value) : ds::Vector<T>(n, fill, value) {}

    // An array of exactly the list's elements, copied as one block.
    explicit Vector(std::initializer_list<T> list) : ds::Vector<T>(list.size(), false, T()) {
        if (list.size() != 0)
            std::memcpy(static_cast<void*>(this->data()), static_cast<void const*>(list.begin()),
                        list.size() * sizeof(T));
    }

    ~Vector() override = default;
};

// The one definition of the typed vector handles. Self is the named class
// (Int32Vector), T its element type, Code the type code of its view. All
// members work on the shared body, so their effect is seen through every
// handle of it; indices and counts are unsigned 64-bit.
template <class Self, class T, BufRef::Type Code>
class TypedVector : public RefersTo<RefCounted> {
    using Body = impl::Vector<T>;

public:
    using value_type = T;

    // A body without an array: data() null, size and capacity 0.
    TypedVector() : RefersTo(new Body()) {}
    // Exactly the list's elements; an empty list still allocates (data() not null).
    TypedVector(std::initializer_list<T> list) : RefersTo(new Body(list)) {}
    // n elements (data() not null also for 0), each set to value when fill is
    // true and left unset otherwise.
    TypedVector(std::uint64_t n, bool fill, T const& value) : RefersTo(new Body(n, fill, value)) {}

    // Read access; nothing is checked.
    std::uint64_t size() const noexcept { return vec().size(); }
    std::uint64_t capacity() const noexcept { return vec().capacity(); }
    bool empty() const noexcept { return vec().empty(); }
    T& operator[](std::uint64_t i) noexcept { return vec()[i]; }
    T const& operator[](std::uint64_t i) const noexcept { return vec()[i]; }
    T& front() noexcept { return vec().front(); }
    T const& front() const noexcept { return vec().front(); }
    T& back() noexcept { return vec().back(); }
    T const& back() const noexcept { return vec().back(); }
    T* begin() noexcept { return vec().begin(); }
    T const* begin() const noexcept { return vec().begin(); }
    T* end() noexcept { return vec().end(); }
    T const* end() const noexcept { return vec().end(); }
    T* data() noexcept { return vec().data(); }
    T const* data() const noexcept { return vec().data(); }
    T const* cdata() noexcept { return vec().cdata(); }
    T const* cdata() const noexcept { return vec().cdata(); }

    // Exchanges the contents of the two bodies; each handle keeps its body.
    void swap(Self& other) noexcept { vec().swap(other.vec()); }
    // Releases the array: data() null, size and capacity 0.
    void clear() noexcept { vec().clear(); }
    // n copies of value in a new array of exactly n slots.
    void assign(std::uint64_t n, T const& value) { vec().assign(n, value); }
    // Sets the capacity to exactly n (below the size drops the tail; 0 releases).
    void reserve(std::uint64_t n) { vec().reserve(n); }
    // Sets the size to n, reallocating to exactly n unless n is the size or
    // the capacity; with fill the new elements get value.
    void resize(std::uint64_t n, bool fill = false, T const& value = T()) { vec().resize(n, fill, value); }
    // Appends a copy of value; a full array doubles (2 slots when empty).
    void push_back(T const& value) { vec().push_back(value); }
    // push_back that returns the handle, so appends chain: v << 1 << 2.
    Self& operator<<(T const& value) {
        vec().push_back(value);
        return static_cast<Self&>(*this);
    }
    // Removes the last element; nothing on an empty vector.
    void pop_back() { vec().pop_back(); }
    // Inserts value before index pos (at most size).
    void insert(std::uint64_t pos, T const& value) { vec().insert(pos, value); }
    // Removes element i (below size) and returns it.
    T extract(std::uint64_t i) { return vec().extract(i); }
    // Removes element i when it is below the size; false otherwise.
    bool erase_at(std::uint64_t i) { return vec().erase_at(i); }

    // Index of the first element equal to value, -1 when there is none.
    std::int64_t find(T const& value) const { return vec().find(value); }
    // Whether an element equal to value exists.
    bool contains(T const& value) const { return vec().find(value) >= 0; }
    // Removes every element equal to value, keeping the others' order and
    // the capacity; returns how many went.
    std::uint64_t erase(T const& value) { return vec().erase(value); }

    // A pointer is no fill flag: Int32Vector(3, "x", 7) and resize(3, "x")
    // do not compile.
    template <class P>
    TypedVector(std::uint64_t, P const*, T const&) = delete;
    template <class P>
    void resize(std::uint64_t, P const*) = delete;
    template <class P>
    void resize(std::uint64_t, P const*, T const&) = delete;

    // A pointer must never become a BoolVector element through the pointer
    // to bool conversion: BoolVector().push_back("x") does not compile.
    template <class P, class U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    TypedVector(std::uint64_t, bool, P const*) = delete;
    template <class P, class U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    void resize(std::uint64_t, bool, P const*) = delete;
    template <class P, class U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    void push_back(P const*) = delete;
    template <class P, class U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    Self& operator<<(P const*) = delete;
    template <class P, class U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    void insert(std::uint64_t, P const*) = delete;
    template <class P, class U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    void assign(std::uint64_t, P const*) = delete;
    template <class P, class U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    std::int64_t find(P const*) const = delete;
    template <class P, class U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    bool contains(P const*) const = delete;
    template <class P, class U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    std::uint64_t erase(P const*) = delete;

    // A view of the elements: data(), Code, size(), stride sizeof(T),
    // offset 0, flag false. Takes no reference; valid until the array changes.
    operator BufRef() const noexcept {
        ds::Vector<T>& v = vec();
        return BufRef{v.data(), Code, v.size(), sizeof(T), 0, false};
    }

private:
    ds::Vector<T>& vec() const noexcept { return *static_cast<Body*>(body); }
};

} // namespace impl

// The named classes, each distinct; only the handle base's copying and
// assignment come with them.
#define QV_DS_DECLARE_TYPED_VECTOR(Name, Code, ...)                          \
    class Name : public impl::TypedVector<Name, __VA_ARGS__, BufRef::Code> { \
    public:                                                                  \
        using TypedVector::TypedVector;                                      \
    };
QV_DS_TYPED_VECTOR_LIST(QV_DS_DECLARE_TYPED_VECTOR, QV_DS_DECLARE_TYPED_VECTOR)
#undef QV_DS_DECLARE_TYPED_VECTOR

// The bodies are instantiated once, in the library.
#define QV_DS_EXTERN_BODY(Name, Code, ...) extern template class impl::Vector<__VA_ARGS__>;
#define QV_DS_NO_BODY(Name, Code, ...)
QV_DS_TYPED_VECTOR_LIST(QV_DS_EXTERN_BODY, QV_DS_NO_BODY)
#undef QV_DS_EXTERN_BODY
#undef QV_DS_NO_BODY

} // namespace qv::ds
