// qv::math: the plain value records that typed vectors store and files write.
//
// Each type is an aggregate whose one public member is its component array
// `c`, stored back to back with no padding (`VecT<3, float>` is 12 bytes), so
// `qv::math::VecT<3, float> v{1, 2, 3};` works and `v[i]` reaches component i.
// Default construction leaves the components unset; value initialisation
// (`VecT<3, float>{}`) sets them all to zero, also for QuatT and MatT.
//
// Equality is the only behaviour: float components are equal when they differ
// by less than 1e-5f, double components by less than 1e-12, all others when
// identical. AabbT compares its first 3 components only, ObbT its first 16
// (its leading 4x4 matrix); Argb8 and ColorRef compare their whole 32-bit word.
// A NaN component never compares equal (not even to itself); identical
// components, infinities included, always do. The tolerance is absolute and
// the relation is not transitive. Nothing here fails or allocates; values are
// plain data, safe to share between threads as any other plain data.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qv::math {

namespace detail {

// Absolute tolerances of the floating-point components.
inline constexpr float kFloatTolerance = 1e-5f;
inline constexpr double kDoubleTolerance = 1e-12;

// Written as "equal only when the difference is below the tolerance", so that
// a NaN on either side compares unequal instead of equal to everything.
// Identical values are equal as well, so an infinity equals itself (its
// difference is NaN); for finite values that adds nothing. The tolerance test
// comes first: it decides almost every comparison on its own.
template <class T>
inline bool componentEqual(T a, T b) noexcept {
    if constexpr (std::is_same_v<T, float>) {
        return std::fabs(b - a) < kFloatTolerance || a == b;
    } else if constexpr (std::is_same_v<T, double>) {
        return std::fabs(b - a) < kDoubleTolerance || a == b;
    } else {
        return a == b;
    }
}

// Compares components 0 to K-1, stopping at the first that differs.
template <std::size_t K, class T>
inline bool prefixEqual(T const* a, T const* b) noexcept {
    for (std::size_t i = 0; i < K; ++i)
        if (!componentEqual(a[i], b[i])) return false;
    return true;
}

} // namespace detail

// The shared shape of every record: the component array `c`, indexed access,
// and the counts of components held and compared by operator==.
#define QV_MATH_COMPONENTS(T, COUNT, COMPARED)                                   \
    static constexpr std::size_t kComponents = static_cast<std::size_t>(COUNT);  \
    static constexpr std::size_t kCompared = static_cast<std::size_t>(COMPARED); \
    T c[kComponents];                                                            \
    using component_type = T;                                                    \
    constexpr T& operator[](std::size_t i) noexcept { return c[i]; }             \
    constexpr T const& operator[](std::size_t i) const noexcept { return c[i]; }

// Vector of N = 2, 3 or 4 components.
template <int N, class T>
struct VecT {
    static_assert(N >= 2 && N <= 4, "VecT has 2 to 4 components");
    QV_MATH_COMPONENTS(T, N, N)
};

// Position of N = 2 or 3 components.
template <int N, class T>
struct PosT {
    static_assert(N >= 2 && N <= 3, "PosT has 2 or 3 components");
    QV_MATH_COMPONENTS(T, N, N)
};

// Quaternion, 4 components.
template <class T>
struct QuatT {
    QV_MATH_COMPONENTS(T, 4, 4)
};

// Colour: red, green, blue.
template <class T>
struct RgbT {
    QV_MATH_COMPONENTS(T, 3, 3)
};

// Colour with alpha: red, green, blue, alpha.
template <class T>
struct RgbaT {
    QV_MATH_COMPONENTS(T, 4, 4)
};

// Square N x N matrix (N = 3 or 4), components in memory order.
template <int N, class T>
struct MatT {
    static_assert(N >= 3 && N <= 4, "MatT is 3x3 or 4x4");
    // clang-format off
    QV_MATH_COMPONENTS(T, N * N, N * N)
    // clang-format on
};

// Transform, 10 components.
template <class T>
struct XformT {
    QV_MATH_COMPONENTS(T, 10, 10)
};

// Axis-aligned box, 6 components; equality looks at the first 3 only.
template <class T>
struct AabbT {
    QV_MATH_COMPONENTS(T, 6, 3)
};

// Oriented box, 19 components whose first 16 form a MatT<4, T>; equality is
// that of the matrix, components 16 to 18 are ignored.
template <class T>
struct ObbT {
    QV_MATH_COMPONENTS(T, 19, 16)
};

// HSV colour, 3 components.
template <class T>
struct HsvT {
    QV_MATH_COMPONENTS(T, 3, 3)
};

// HSL colour, 3 components.
template <class T>
struct HslT {
    QV_MATH_COMPONENTS(T, 3, 3)
};

// Packed colours: four one-byte channels that form one unsigned 32-bit word,
// the first byte the least significant on every host. word() and fromWord()
// give that word; equality compares it exactly.
#define QV_MATH_PACKED_COLOUR(NAME)                                                                  \
    struct NAME {                                                                                    \
        QV_MATH_COMPONENTS(unsigned char, 4, 4)                                                      \
        constexpr std::uint32_t word() const noexcept {                                              \
            return std::uint32_t(c[0]) | std::uint32_t(c[1]) << 8 | std::uint32_t(c[2]) << 16 |      \
                   std::uint32_t(c[3]) << 24;                                                        \
        }                                                                                            \
        static constexpr NAME fromWord(std::uint32_t w) noexcept {                                   \
            return NAME{{static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),          \
                         static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 24)}}; \
        }                                                                                            \
    };

// struct Argb8, struct ColorRef
QV_MATH_PACKED_COLOUR(Argb8)
QV_MATH_PACKED_COLOUR(ColorRef)

#undef QV_MATH_PACKED_COLOUR
#undef QV_MATH_COMPONENTS

// Tolerant equality of every record: the first kCompared components.
template <int N, class T>
inline bool operator==(VecT<N, T> const& a, VecT<N, T> const& b) noexcept {
    return detail::prefixEqual<VecT<N, T>::kCompared>(a.c, b.c);
}
template <int N, class T>
inline bool operator==(PosT<N, T> const& a, PosT<N, T> const& b) noexcept {
    return detail::prefixEqual<PosT<N, T>::kCompared>(a.c, b.c);
}
template <class T>
inline bool operator==(QuatT<T> const& a, QuatT<T> const& b) noexcept {
    return detail::prefixEqual<QuatT<T>::kCompared>(a.c, b.c);
}
template <class T>
inline bool operator==(RgbT<T> const& a, RgbT<T> const& b) noexcept {
    return detail::prefixEqual<RgbT<T>::kCompared>(a.c, b.c);
}
template <class T>
inline bool operator==(RgbaT<T> const& a, RgbaT<T> const& b) noexcept {
    return detail::prefixEqual<RgbaT<T>::kCompared>(a.c, b.c);
}
template <int N, class T>
inline bool operator==(MatT<N, T> const& a, MatT<N, T> const& b) noexcept {
    return detail::prefixEqual<MatT<N, T>::kCompared>(a.c, b.c);
}
template <class T>
inline bool operator==(XformT<T> const& a, XformT<T> const& b) noexcept {
    return detail::prefixEqual<XformT<T>::kCompared>(a.c, b.c);
}
template <class T>
inline bool operator==(AabbT<T> const& a, AabbT<T> const& b) noexcept {
    return detail::prefixEqual<AabbT<T>::kCompared>(a.c, b.c);
}
template <class T>
inline bool operator==(ObbT<T> const& a, ObbT<T> const& b) noexcept {
    return detail::prefixEqual<ObbT<T>::kCompared>(a.c, b.c);
}
template <class T>
inline bool operator==(HsvT<T> const& a, HsvT<T> const& b) noexcept {
    return detail::prefixEqual<HsvT<T>::kCompared>(a.c, b.c);
}
template <class T>
inline bool operator==(HslT<T> const& a, HslT<T> const& b) noexcept {
    return detail::prefixEqual<HslT<T>::kCompared>(a.c, b.c);
}
inline bool operator==(Argb8 const& a, Argb8 const& b) noexcept { return a.word() == b.word(); }
inline bool operator==(ColorRef const& a, ColorRef const& b) noexcept { return a.word() == b.word(); }

// The records are exactly their components, nothing between or after them.
static_assert(sizeof(VecT<3, float>) == 12);
static_assert(sizeof(RgbT<unsigned char>) == 3);
static_assert(sizeof(ObbT<double>) == 152);
static_assert(sizeof(Argb8) == 4 && sizeof(ColorRef) == 4);
static_assert(std::is_trivially_copyable_v<ObbT<double>> && std::is_aggregate_v<ObbT<double>>);

} // namespace qv::math
