/*
 * Pins down BufRef, a record of pointer, type code, count, stride and offset, from its memory
 * layout up to the check consumers run on it. The layout is asserted at compile time, the type
 * queries are compared with a hand-written table, and checkView is run on views that pass or fail
 * at each step. The views point at g_elems only to have a non-null address: several rows describe
 * more bytes than it holds, so checkView has to decide by arithmetic without reading elements.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "qv/bufref.h"

namespace {

using qv::BufRef;

// ---- The record ----

static_assert(std::is_aggregate_v<BufRef> && std::is_trivially_copyable_v<BufRef>);
static_assert(std::is_same_v<decltype(BufRef::type), std::int32_t>);
static_assert(std::is_same_v<decltype(BufRef::count), std::uint64_t>);
// These offsets hold for 8-byte pointers. The 4-byte type at 8 leaves four bytes of padding before
// count at 16, so moving or resizing a field stops the build here.
static_assert(offsetof(BufRef, ptr) == 0 && offsetof(BufRef, type) == 8 && offsetof(BufRef, count) == 16 &&
              offsetof(BufRef, stride) == 24 && offsetof(BufRef, offset) == 32 &&
              offsetof(BufRef, flag) == 40);
static_assert(sizeof(BufRef::flag) == 1);
// The table below writes codes as plain numbers. Tying three enumerators to theirs, the last one
// included, catches an entry inserted or removed in the enum.
static_assert(BufRef::Int32 == 5 && BufRef::Vec3f == 17 && BufRef::ColorRef == 59);

// Good for the type queries only: with a null pointer and a zero count, such a view can never pass
// checkView.
BufRef viewOf(std::int32_t type) { return BufRef{nullptr, type, 0, 0, 0, false}; }

// ---- The 60 codes, written out from the type table ----

struct CodeRow {
    std::int32_t code;
    char const* name;
    // In each row size is elemSize * elemCount, as in Obbf with 4 * 19 = 76. Null is the
    // exception: it has size 8 but no components.
    std::uint64_t size, elemSize, elemCount;
    // Code of the scalar the type is built from, so 10 (Float) for Vec3f; a scalar names itself.
    std::int32_t elemType;
};

// clang-format off
CodeRow const kCodes[] = {
    {0, "Null", 8, 0, 0, 0},         {1, "Bool", 1, 1, 1, 1},        {2, "Char", 1, 1, 1, 2},
    {3, "Byte", 1, 1, 1, 3},         {4, "Int16", 2, 2, 1, 4},       {5, "Int32", 4, 4, 1, 5},
    {6, "Int64", 8, 8, 1, 6},        {7, "UInt16", 2, 2, 1, 7},      {8, "UInt32", 4, 4, 1, 8},
    {9, "UInt64", 8, 8, 1, 9},       {10, "Float", 4, 4, 1, 10},     {11, "Double", 8, 8, 1, 11},
    {12, "Ptr", 8, 8, 1, 12},        {13, "Vec2f", 8, 4, 2, 10},     {14, "Vec2d", 16, 8, 2, 11},
    {15, "Vec2i", 8, 4, 2, 5},       {16, "Vec2u", 8, 4, 2, 8},      {17, "Vec3f", 12, 4, 3, 10},
    {18, "Vec3d", 24, 8, 3, 11},     {19, "Vec3i", 12, 4, 3, 5},     {20, "Vec3u", 12, 4, 3, 8},
    {21, "Vec4f", 16, 4, 4, 10},     {22, "Vec4d", 32, 8, 4, 11},    {23, "Vec4i", 16, 4, 4, 5},
    {24, "Vec4u", 16, 4, 4, 8},      {25, "Pos2f", 8, 4, 2, 10},     {26, "Pos2d", 16, 8, 2, 11},
    {27, "Pos2i", 8, 4, 2, 5},       {28, "Pos3f", 12, 4, 3, 10},    {29, "Pos3d", 24, 8, 3, 11},
    {30, "Pos3i", 12, 4, 3, 5},      {31, "Quatf", 16, 4, 4, 10},    {32, "Quatd", 32, 8, 4, 11},
    {33, "Rgbf", 12, 4, 3, 10},      {34, "Rgbd", 24, 8, 3, 11},     {35, "Rgb8", 3, 1, 3, 3},
    {36, "Rgbaf", 16, 4, 4, 10},     {37, "Rgbad", 32, 8, 4, 11},    {38, "Rgba8", 4, 1, 4, 3},
    {39, "Mat3f", 36, 4, 9, 10},     {40, "Mat3d", 72, 8, 9, 11},    {41, "Mat3i", 36, 4, 9, 5},
    {42, "Mat4f", 64, 4, 16, 10},    {43, "Mat4d", 128, 8, 16, 11},  {44, "Mat4i", 64, 4, 16, 5},
    {45, "Xformf", 40, 4, 10, 10},   {46, "Xformd", 80, 8, 10, 11},  {47, "Xformi", 40, 4, 10, 5},
    {48, "Aabbf", 24, 4, 6, 10},     {49, "Aabbd", 48, 8, 6, 11},    {50, "Aabbi", 24, 4, 6, 5},
    {51, "Obbf", 76, 4, 19, 10},     {52, "Obbd", 152, 8, 19, 11},   {53, "Obbi", 76, 4, 19, 5},
    {54, "Hsvf", 12, 4, 3, 10},      {55, "Hsvd", 24, 8, 3, 11},     {56, "Hslf", 12, 4, 3, 10},
    {57, "Hsld", 24, 8, 3, 11},      {58, "Argb8", 4, 1, 4, 3},      {59, "ColorRef", 4, 1, 4, 3},
};
// clang-format on
static_assert(std::size(kCodes) == 60);

TEST(BufRefTypes, EveryCodeMatchesTheTable) {
    for (CodeRow const& r : kCodes) {
        BufRef const v = viewOf(r.code);
        EXPECT_STREQ(BufRef::typeName(r.code), r.name) << r.code;
        EXPECT_EQ(v.typeSize(), r.size) << r.name;
        EXPECT_EQ(v.typeElemSize(), r.elemSize) << r.name;
        EXPECT_EQ(v.typeElemCount(), r.elemCount) << r.name;
        EXPECT_EQ(v.typeElemType(), r.elemType) << r.name;
        // Null is skipped here because its component size of 0 would be the divisor in the next
        // check.
        if (v.typeElemSize() != 0) {
            EXPECT_EQ(v.typeSize() % v.typeElemSize(), 0u) << r.name;
            // The component type is a scalar of its own component size.
            BufRef const component = viewOf(v.typeElemType());
            // For Vec3f the component code is 10, and Float then reports size 4, one component and
            // code 10 again, so following component types ends after one step.
            EXPECT_EQ(component.typeSize(), v.typeElemSize()) << r.name;
            EXPECT_EQ(component.typeElemCount(), 1u) << r.name;
            EXPECT_EQ(component.typeElemType(), v.typeElemType()) << r.name;
        }
    }
}

// 60 is the first code past the table, and the negative codes catch a lookup that tests only the
// upper bound. The component type of an unknown code is 0, the same as Null's, so the two are told
// apart by typeSize, which is 0 here and 8 for Null.
TEST(BufRefTypes, CodesOutsideTheTable) {
    for (int code : {-1, 60, 61, INT_MIN, INT_MAX, -60}) {
        BufRef const v = viewOf(code);
        EXPECT_EQ(v.typeSize(), 0u) << code;
        EXPECT_EQ(v.typeElemSize(), 0u) << code;
        EXPECT_EQ(v.typeElemCount(), 0u) << code;
        EXPECT_EQ(v.typeElemType(), 0) << code;
        EXPECT_STREQ(BufRef::typeName(code), "<unknown>") << code;
    }
}

// ---- The consumers' view check ----

int g_elems[16];

struct CheckRow {
    char const* what;
    // Initialised in field order: ptr, type, count, stride, offset, flag.
    BufRef view;
    BufRef::Check expected;
};

// The first rows carry several faults at once, and the expected result names the one that must be
// reported first: pointer, then count, then type size, then component size. Swapping two checks
// changes the result of such a row.
TEST(BufRefCheck, ChecksRunInOrder) {
    void* p = g_elems;
    CheckRow const rows[] = {
        {"null ptr first", {nullptr, 999, 0, 0, 0, false}, BufRef::Check::NullPtr},
        {"zero count before type", {p, 999, 0, 0, 0, false}, BufRef::Check::ZeroCount},
        {"unknown code", {p, 60, 1, 0, 0, false}, BufRef::Check::ZeroTypeSize},
        {"negative code", {p, -1, 1, 0, 0, false}, BufRef::Check::ZeroTypeSize},
        {"Null has no component", {p, BufRef::Null, 2, 0, 0, false}, BufRef::Check::ZeroElemSize},
        {"Int32", {p, BufRef::Int32, 4, 0, 0, false}, BufRef::Check::Ok},
        {"Obbd with offset", {p, BufRef::Obbd, 1, 0, 8, false}, BufRef::Check::Ok},
        {"Ptr", {p, BufRef::Ptr, 2, 16, 0, false}, BufRef::Check::Ok},
    };
    for (auto const& r : rows) {
        BufRef::Layout out{};
        EXPECT_EQ(r.view.checkView(out), r.expected) << r.what;
    }
}

// Five Vec3f at offset 4 pack into 5 * 12 = 60 bytes. The span adds the offset, four strides and
// one last element: 4 + 48 + 12 = 64.
TEST(BufRefCheck, LayoutOfAPassingView) {
    BufRef const v{g_elems, BufRef::Vec3f, 5, 0, 4, false};
    BufRef::Layout out{};
    ASSERT_EQ(v.checkView(out), BufRef::Check::Ok);
    EXPECT_EQ(out.typeSize, 12u);
    EXPECT_EQ(out.typeElemSize, 4u);
    EXPECT_EQ(out.typeElemCount, 3u);
    EXPECT_EQ(out.stride, 12u) << "stride 0 stands for the element size";
    EXPECT_EQ(out.packedBytes, 60u);
    EXPECT_EQ(out.spanBytes, 4u + 4 * 12 + 12);
    EXPECT_EQ(v.stride, 0u) << "the view itself is not changed";

    // With stride 7 the three bytes sit at 0, 7 and 14, so the span is 2 * 7 + 1 = 15, while
    // packedBytes leaves out the gaps and stays 3.
    BufRef const strided{g_elems, BufRef::Byte, 3, 7, 0, false};
    ASSERT_EQ(strided.checkView(out), BufRef::Check::Ok);
    EXPECT_EQ(out.stride, 7u);
    EXPECT_EQ(out.packedBytes, 3u);
    EXPECT_EQ(out.spanBytes, 15u);
}

TEST(BufRefCheck, FailureLeavesUnreachedFieldsZero) {
    BufRef const v{g_elems, BufRef::Null, 3, 0, 0, false};
    // Starting from ones shows that checkView itself clears the fields it does not reach; a zeroed
    // Layout would hide a missing reset.
    BufRef::Layout out{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(v.checkView(out), BufRef::Check::ZeroElemSize);
    // Null passes the type size step with 8 before it fails on the component size, so this value
    // is already filled in.
    EXPECT_EQ(out.typeSize, 8u);
    EXPECT_EQ(out.typeElemSize, 0u);
    EXPECT_EQ(out.stride, 0u);
    EXPECT_EQ(out.packedBytes, 0u);
}

// Views whose byte reach cannot be represented are refused before any
// consumer multiplies, allocates or reads.
TEST(BufRefCheck, RejectsViewsThatOverflow) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    void* p = g_elems;
    // The sums behind the rows: 2^62 * 4 is 2^64 and wraps to 0; the Obbd count times 152 is 2^64
    // + 40 and wraps to a believable 40; two strides of 2^63 wrap to 0. The rows with offset kMax
    // - 16 and with kMax bytes do fit in 64 bits, yet are refused because no such range fits above
    // a real address. The last row passes since one element uses no stride.
    CheckRow const rows[] = {
        {"count * size wraps", {p, BufRef::Int32, (1ull << 62), 0, 0, false}, BufRef::Check::TooLarge},
        {"count * size wraps to a small value",
         {p, BufRef::Obbd, kMax / 152 + 1, 0, 0, false},
         BufRef::Check::TooLarge},
        {"stride reach wraps", {p, BufRef::Byte, 3, kMax / 2 + 1, 0, false}, BufRef::Check::TooLarge},
        {"offset wraps", {p, BufRef::Int32, 1, 0, kMax - 2, false}, BufRef::Check::TooLarge},
        {"past the address space", {p, BufRef::Byte, 1, 0, kMax - 16, false}, BufRef::Check::TooLarge},
        {"huge count of bytes, packed", {p, BufRef::Byte, kMax, 0, 0, false}, BufRef::Check::TooLarge},
        {"single byte element", {p, BufRef::Byte, 1, kMax, 0, false}, BufRef::Check::Ok},
    };
    for (auto const& r : rows) {
        BufRef::Layout out{};
        EXPECT_EQ(r.view.checkView(out), r.expected) << r.what;
    }
}

// Ok maps to an empty string, not to null. The other texts are fixed word for word, except
// TooLarge, which only has to say something.
TEST(BufRefCheck, Messages) {
    using C = BufRef::Check;
    EXPECT_STREQ(BufRef::checkMessage(C::Ok), "");
    EXPECT_STREQ(BufRef::checkMessage(C::NullPtr), "BufRef 'ptr' is null.");
    EXPECT_STREQ(BufRef::checkMessage(C::ZeroCount), "BufRef 'count' is zero.");
    EXPECT_STREQ(BufRef::checkMessage(C::ZeroTypeSize), "BufRef typeSize is zero.");
    EXPECT_STREQ(BufRef::checkMessage(C::ZeroElemSize), "BufRef typeElemSize is zero.");
    EXPECT_STREQ(BufRef::checkMessage(C::SizeMismatch), "BufRef typeSize != typeElemSize * typeElemCount.");
    EXPECT_STRNE(BufRef::checkMessage(C::TooLarge), "");
}

} // namespace
