/*
 * Hashes a byte range with XXH3's 64-bit variant and default seed.
 */
#include "qv/hash.h"

#include <xxhash.h>

namespace qv {

std::uint64_t hash(char const* bytes, unsigned long len) { return XXH3_64bits(bytes, len); }

} // namespace qv
