/*
 * An atomic count whose last decRef, the one that sees 1, deletes the object.
 */
#include "qv/refcounted.h"

namespace qv {

void RefCounted::incRef() { m_count.fetch_add(1, std::memory_order_relaxed); }

void RefCounted::decRef() {
    // acq_rel makes writes made before other owners' releases visible to the deleting thread.
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

RefCounted::~RefCounted() = default;

} // namespace qv
