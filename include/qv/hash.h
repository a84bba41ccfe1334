// qv::hash: the 64-bit hash of a byte range that String caches and that the
// hash map and StringVector combine.
//
// A pure function of the bytes (XXH3, 64-bit): equal ranges hash equally in
// every process and build. It cannot fail and keeps no state, so it is safe
// to call from any thread.
#pragma once

#include <cstdint>

namespace qv {

// The hash of the len bytes at `bytes`; `bytes` may be null only when len is 0.
std::uint64_t hash(char const* bytes, unsigned long len);

} // namespace qv
