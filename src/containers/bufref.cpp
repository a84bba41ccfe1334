// BufRef: the type-table queries and the checks of a view's layout.
#include "qv/bufref.h"

#include <cstdint>
#include <limits>

#include "containers/type_table.h"

namespace qv {

namespace {

impl::TypeRow const* rowOf(std::int32_t code) noexcept {
    // The code is tested before it is used as an index, so an unknown one gives null and each
    // caller picks its own fallback. The row has static storage and is never freed.
    return impl::knownType(code) ? &impl::kTypeTable[code] : nullptr;
}

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

} // namespace

std::uint64_t BufRef::typeSize() const noexcept {
    auto const* row = rowOf(type);
    return row ? row->size : 0;
}

std::uint64_t BufRef::typeElemSize() const noexcept {
    auto const* row = rowOf(type);
    return row ? row->elemSize : 0;
}

std::uint64_t BufRef::typeElemCount() const noexcept {
    auto const* row = rowOf(type);
    // The Null row has a size but a component size of 0, so without the second test this would
    // divide by zero.
    return row && row->elemSize ? row->size / row->elemSize : 0;
}

std::int32_t BufRef::typeElemType() const noexcept {
    auto const* row = rowOf(type);
    return row ? row->elemType : 0;
}

char const* BufRef::typeName(int code) noexcept {
    auto const* row = rowOf(code);
    return row ? row->name : "<unknown>";
}

BufRef::Check BufRef::checkView(Layout& out) const noexcept {
    out = Layout{};
    if (!ptr) return Check::NullPtr;
    if (count == 0) return Check::ZeroCount;
    out.typeSize = typeSize();
    // An unknown type code ends here too, since typeSize answers 0 for it.
    if (out.typeSize == 0) return Check::ZeroTypeSize;
    out.typeElemSize = typeElemSize();
    if (out.typeElemSize == 0) return Check::ZeroElemSize;
    out.typeElemCount = out.typeSize / out.typeElemSize;
    // The division truncates, so multiplying back exposes a remainder: size 10 with components of
    // 4 gives 2, and 8 is not 10.
    if (out.typeSize != out.typeElemCount * out.typeElemSize) return Check::SizeMismatch;
    out.stride = stride ? stride : out.typeSize;

    // Every product and sum a consumer forms from the view must be exact, and
    // the last byte must be addressable, before any memory is read or sized.
    std::uint64_t const size = out.typeSize;
    // Dividing the limit keeps the test itself from wrapping. Size and stride are nonzero by now,
    // and so is count, which makes count - 1 exact.
    if (count > kMax64 / size) return Check::TooLarge;
    std::uint64_t const last = count - 1;
    if (last > kMax64 / out.stride) return Check::TooLarge;
    // The last element adds only its own size, not a full stride: count 3, stride 16, size 12 and
    // offset 8 reach 2 * 16 + 12 + 8 = 52, while packedBytes is 36.
    std::uint64_t reach = last * out.stride;
    if (reach > kMax64 - size) return Check::TooLarge;
    reach += size;
    if (reach > kMax64 - offset) return Check::TooLarge;
    reach += offset;
    auto const base = reinterpret_cast<std::uintptr_t>(ptr);
    if (reach > std::numeric_limits<std::uintptr_t>::max() - base) return Check::TooLarge;
    out.packedBytes = count * size;
    out.spanBytes = reach;
    return Check::Ok;
}

char const* BufRef::checkMessage(Check result) noexcept {
    switch (result) {
    case Check::Ok: return "";
    case Check::NullPtr: return "BufRef 'ptr' is null.";
    case Check::ZeroCount: return "BufRef 'count' is zero.";
    case Check::ZeroTypeSize: return "BufRef typeSize is zero.";
    case Check::ZeroElemSize: return "BufRef typeElemSize is zero.";
    case Check::SizeMismatch: return "BufRef typeSize != typeElemSize * typeElemCount.";
    case Check::TooLarge: return "BufRef size does not fit in 64 bits.";
    }
    return "";
}

} // namespace qv
