// qv::BufRef: a typed view of element memory that belongs to someone else.
//
// Typed vectors convert themselves into one (qv::ds::Int32Vector and kin);
// the text builder renders a view and qv::File writes and reads one. The
// record holds no reference and copies nothing: the memory must outlive the
// view, and a typed vector's view lasts only until its array is reallocated
// or released.
//
// Element i starts at ptr + offset + i * stride, its component j at that
// address plus j * typeElemSize(). A stride of 0 stands for typeSize().
//
// The type queries never fail: a code outside 0 to 59 (negative included) has
// size 0 and the name "<unknown>". checkView() is the one validation every
// consumer runs before it reads or allocates anything for a view. All of this
// is plain data and pure functions, safe from any thread.
#pragma once

#include <cstdint>

namespace qv {

struct BufRef {
    // Element type codes. The name of each enumerator is also its typeName().
    // Columns: element type, typeSize / typeElemSize, component type.
    // clang-format off
    enum Type : std::int32_t {
        Null = 0,  // decltype(nullptr)        8 / 0   none (never passes checkView)
        Bool,      // bool                     1 / 1   Bool
        Char,      // signed char              1 / 1   Char
        Byte,      // unsigned char            1 / 1   Byte
        Int16,     // short                    2 / 2   Int16
        Int32,     // int                      4 / 4   Int32
        Int64,     // long long                8 / 8   Int64
        UInt16,    // unsigned short           2 / 2   UInt16
        UInt32,    // unsigned int             4 / 4   UInt32
        UInt64,    // unsigned long long       8 / 8   UInt64
        Float,     // float                    4 / 4   Float
        Double,    // double                   8 / 8   Double
        Ptr,       // void*                    8 / 8   Ptr
        Vec2f,     // math::VecT<2, float>     8 / 4   Float
        Vec2d,     // math::VecT<2, double>   16 / 8   Double
        Vec2i,     // math::VecT<2, int>       8 / 4   Int32
        Vec2u,     // math::VecT<2, unsigned>  8 / 4   UInt32
        Vec3f,     // math::VecT<3, float>    12 / 4   Float
        Vec3d,     // math::VecT<3, double>   24 / 8   Double
        Vec3i,     // math::VecT<3, int>      12 / 4   Int32
        Vec3u,     // math::VecT<3, unsigned> 12 / 4   UInt32
        Vec4f,     // math::VecT<4, float>    16 / 4   Float
        Vec4d,     // math::VecT<4, double>   32 / 8   Double
        Vec4i,     // math::VecT<4, int>      16 / 4   Int32
        Vec4u,     // math::VecT<4, unsigned> 16 / 4   UInt32
        Pos2f,     // math::PosT<2, float>     8 / 4   Float
        Pos2d,     // math::PosT<2, double>   16 / 8   Double
        Pos2i,     // math::PosT<2, int>       8 / 4   Int32
        Pos3f,     // math::PosT<3, float>    12 / 4   Float
        Pos3d,     // math::PosT<3, double>   24 / 8   Double
        Pos3i,     // math::PosT<3, int>      12 / 4   Int32
        Quatf,     // math::QuatT<float>      16 / 4   Float
        Quatd,     // math::QuatT<double>     32 / 8   Double
        Rgbf,      // math::RgbT<float>       12 / 4   Float
        Rgbd,      // math::RgbT<double>      24 / 8   Double
        Rgb8,      // math::RgbT<uint8>        3 / 1   Byte
        Rgbaf,     // math::RgbaT<float>      16 / 4   Float
        Rgbad,     // math::RgbaT<double>     32 / 8   Double
        Rgba8,     // math::RgbaT<uint8>       4 / 1   Byte
        Mat3f,     // math::MatT<3, float>    36 / 4   Float
        Mat3d,     // math::MatT<3, double>   72 / 8   Double
        Mat3i,     // math::MatT<3, int>      36 / 4   Int32
        Mat4f,     // math::MatT<4, float>    64 / 4   Float
        Mat4d,     // math::MatT<4, double>  128 / 8   Double
        Mat4i,     // math::MatT<4, int>      64 / 4   Int32
        Xformf,    // math::XformT<float>     40 / 4   Float
        Xformd,    // math::XformT<double>    80 / 8   Double
        Xformi,    // math::XformT<int>       40 / 4   Int32
        Aabbf,     // math::AabbT<float>      24 / 4   Float
        Aabbd,     // math::AabbT<double>     48 / 8   Double
        Aabbi,     // math::AabbT<int>        24 / 4   Int32
        Obbf,      // math::ObbT<float>       76 / 4   Float
        Obbd,      // math::ObbT<double>     152 / 8   Double
        Obbi,      // math::ObbT<int>         76 / 4   Int32
        Hsvf,      // math::HsvT<float>       12 / 4   Float
        Hsvd,      // math::HsvT<double>      24 / 8   Double
        Hslf,      // math::HslT<float>       12 / 4   Float
        Hsld,      // math::HslT<double>      24 / 8   Double
        Argb8,     // math::Argb8              4 / 1   Byte
        ColorRef,  // math::ColorRef           4 / 1   Byte
    };
    // clang-format on
    static constexpr std::int32_t kTypeCount = 60;

    void* ptr;            // base address of the elements
    std::int32_t type;    // element type code; any value may be stored
    std::uint64_t count;  // number of elements
    std::uint64_t stride; // bytes from one element to the next; 0 means typeSize()
    std::uint64_t offset; // bytes added to ptr before the first element
    bool flag;            // always false in the library's views; never read

    // Bytes per element of `type`: 8 for Null, 0 outside 0 to 59.
    std::uint64_t typeSize() const noexcept;
    // Bytes per component of `type`: 0 for Null and outside 0 to 59.
    std::uint64_t typeElemSize() const noexcept;
    // Components per element, typeSize() / typeElemSize(); 0 when the
    // component size is 0 (Null, unknown codes) instead of dividing by it.
    std::uint64_t typeElemCount() const noexcept;
    // Component type code of `type` (one of Bool to Ptr); 0 for Null and
    // outside 0 to 59.
    std::int32_t typeElemType() const noexcept;
    // Name of any type code ("Vec3f"); "<unknown>" outside 0 to 59.
    static char const* typeName(int code) noexcept;

    // ---- The consumers' view check ----

    // Outcome of checkView(), in the order the checks run.
    enum class Check : std::uint8_t {
        Ok,
        NullPtr,      // ptr is null
        ZeroCount,    // count is 0
        ZeroTypeSize, // type outside 0 to 59
        ZeroElemSize, // type Null
        SizeMismatch, // typeSize() is not a whole number of components
        TooLarge,     // the bytes the view spans do not fit in 64 bits / the address space
    };

    // What a passing view is made of. Fields not yet reached when a check
    // fails are 0.
    struct Layout {
        std::uint64_t typeSize;      // bytes per element
        std::uint64_t typeElemSize;  // bytes per component
        std::uint64_t typeElemCount; // components per element
        std::uint64_t stride;        // the view's stride, 0 replaced by typeSize
        std::uint64_t packedBytes;   // count * typeSize: the elements without gaps
        std::uint64_t spanBytes;     // offset + (count - 1) * stride + typeSize
    };

    // Validates the view before anything reads it: ptr not null, count not 0,
    // typeSize() not 0, typeElemSize() not 0, typeSize() equal to
    // typeElemSize() * typeElemCount(), then that count * typeSize and the
    // reach offset + (count - 1) * stride + typeSize fit in 64 bits and that
    // ptr plus the reach stays inside the address space. Stops at the first
    // failure. The view itself is not changed; out.stride is the stride to use.
    // Example: an empty vector's view gives NullPtr (no array) or ZeroCount.
    Check checkView(Layout& out) const noexcept;

    // One-line text of a check result, as qv::File reports it
    // ("BufRef 'ptr' is null."); "" for Ok.
    static char const* checkMessage(Check result) noexcept;
};

} // namespace qv
