// Assumes Linux.
#include "platform/hw_impl.h"

char const* qv::hw::impl::systemName() { return " Linux"; }
