// The element type table behind qv::BufRef: one row per type code, sizes taken
// from the element and component types themselves so that the table and the
// typed vectors cannot drift apart.
#pragma once

#include <cstdint>
#include <iterator>

#include "qv/bufref.h"
#include "qv/math.h"

namespace qv::impl {

// clang-format off
struct TypeRow {
    // A string literal in every row, so typeName hands out the pointer without copying and callers
    // must not free it.
    char const* name;
    // Taken with sizeof, so padding inside a record counts. It is nonzero in every row, even Null,
    // which has the size of a null pointer; a 0 from BufRef::typeSize therefore means an unknown
    // code.
    std::uint64_t size;      // typeSize
    // Zero only in the Null row. There BufRef::typeElemCount answers 0 and checkView stops with
    // ZeroElemSize, even when the view has a pointer and a count.
    std::uint64_t elemSize;  // typeElemSize
    // In every math row this is the code of a scalar, so one lookup is enough and no chain has to
    // be followed. Scalar rows and Null name themselves.
    std::int32_t elemType;   // typeElemType
};
// clang-format on

// A scalar is its own single component.
template <class E>
constexpr TypeRow scalarRow(char const* name, BufRef::Type code) {
    // Equal sizes make the component count 1. The caller must pair E with its code and put the row
    // at the index equal to that code: the static_assert below compares only the number of rows,
    // so two swapped rows would still compile.
    return {name, sizeof(E), sizeof(E), code};
}

// A math record; `comp` is the code of its component type.
template <class E>
constexpr TypeRow mathRow(char const* name, BufRef::Type comp) {
    // The component size comes from E, but comp is written by hand and must name the same type.
    // sizeof(E) has to be a whole multiple of the component size, or checkView reports
    // SizeMismatch; a 12-byte record of 4-byte components counts 3.
    return {name, sizeof(E), sizeof(typename E::component_type), comp};
}

// Indexed by type code.
// clang-format off
inline constexpr TypeRow kTypeTable[] = {
    {"Null", sizeof(decltype(nullptr)), 0, BufRef::Null},
    scalarRow<bool>("Bool", BufRef::Bool),
    scalarRow<signed char>("Char", BufRef::Char),
    scalarRow<unsigned char>("Byte", BufRef::Byte),
    scalarRow<short>("Int16", BufRef::Int16),
    scalarRow<int>("Int32", BufRef::Int32),
    scalarRow<long long>("Int64", BufRef::Int64),
    scalarRow<unsigned short>("UInt16", BufRef::UInt16),
    scalarRow<unsigned int>("UInt32", BufRef::UInt32),
    scalarRow<unsigned long long>("UInt64", BufRef::UInt64),
    scalarRow<float>("Float", BufRef::Float),
    scalarRow<double>("Double", BufRef::Double),
    scalarRow<void*>("Ptr", BufRef::Ptr),
    mathRow<math::VecT<2, float>>("Vec2f", BufRef::Float),
    mathRow<math::VecT<2, double>>("Vec2d", BufRef::Double),
    mathRow<math::VecT<2, int>>("Vec2i", BufRef::Int32),
    mathRow<math::VecT<2, unsigned int>>("Vec2u", BufRef::UInt32),
    mathRow<math::VecT<3, float>>("Vec3f", BufRef::Float),
    mathRow<math::VecT<3, double>>("Vec3d", BufRef::Double),
    mathRow<math::VecT<3, int>>("Vec3i", BufRef::Int32),
    mathRow<math::VecT<3, unsigned int>>("Vec3u", BufRef::UInt32),
    mathRow<math::VecT<4, float>>("Vec4f", BufRef::Float),
    mathRow<math::VecT<4, double>>("Vec4d", BufRef::Double),
    mathRow<math::VecT<4, int>>("Vec4i", BufRef::Int32),
    mathRow<math::VecT<4, unsigned int>>("Vec4u", BufRef::UInt32),
    mathRow<math::PosT<2, float>>("Pos2f", BufRef::Float),
    mathRow<math::PosT<2, double>>("Pos2d", BufRef::Double),
    mathRow<math::PosT<2, int>>("Pos2i", BufRef::Int32),
    mathRow<math::PosT<3, float>>("Pos3f", BufRef::Float),
    mathRow<math::PosT<3, double>>("Pos3d", BufRef::Double),
    mathRow<math::PosT<3, int>>("Pos3i", BufRef::Int32),
    mathRow<math::QuatT<float>>("Quatf", BufRef::Float),
    mathRow<math::QuatT<double>>("Quatd", BufRef::Double),
    mathRow<math::RgbT<float>>("Rgbf", BufRef::Float),
    mathRow<math::RgbT<double>>("Rgbd", BufRef::Double),
    mathRow<math::RgbT<unsigned char>>("Rgb8", BufRef::Byte),
    mathRow<math::RgbaT<float>>("Rgbaf", BufRef::Float),
    mathRow<math::RgbaT<double>>("Rgbad", BufRef::Double),
    mathRow<math::RgbaT<unsigned char>>("Rgba8", BufRef::Byte),
    mathRow<math::MatT<3, float>>("Mat3f", BufRef::Float),
    mathRow<math::MatT<3, double>>("Mat3d", BufRef::Double),
    mathRow<math::MatT<3, int>>("Mat3i", BufRef::Int32),
    mathRow<math::MatT<4, float>>("Mat4f", BufRef::Float),
    mathRow<math::MatT<4, double>>("Mat4d", BufRef::Double),
    mathRow<math::MatT<4, int>>("Mat4i", BufRef::Int32),
    mathRow<math::XformT<float>>("Xformf", BufRef::Float),
    mathRow<math::XformT<double>>("Xformd", BufRef::Double),
    mathRow<math::XformT<int>>("Xformi", BufRef::Int32),
    mathRow<math::AabbT<float>>("Aabbf", BufRef::Float),
    mathRow<math::AabbT<double>>("Aabbd", BufRef::Double),
    mathRow<math::AabbT<int>>("Aabbi", BufRef::Int32),
    mathRow<math::ObbT<float>>("Obbf", BufRef::Float),
    mathRow<math::ObbT<double>>("Obbd", BufRef::Double),
    mathRow<math::ObbT<int>>("Obbi", BufRef::Int32),
    mathRow<math::HsvT<float>>("Hsvf", BufRef::Float),
    mathRow<math::HsvT<double>>("Hsvd", BufRef::Double),
    mathRow<math::HslT<float>>("Hslf", BufRef::Float),
    mathRow<math::HslT<double>>("Hsld", BufRef::Double),
    mathRow<math::Argb8>("Argb8", BufRef::Byte),
    mathRow<math::ColorRef>("ColorRef", BufRef::Byte),
};
// clang-format on
static_assert(std::size(kTypeTable) == BufRef::kTypeCount);

// The code is signed, so the lower bound keeps a negative one from indexing before the table.
// kTypeCount itself is already refused, and the assertion above guarantees a row for every
// accepted code.
constexpr bool knownType(std::int32_t code) { return code >= 0 && code < BufRef::kTypeCount; }

} // namespace qv::impl
