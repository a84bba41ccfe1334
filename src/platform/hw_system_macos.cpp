// Assumes macOS.
#include "platform/hw_impl.h"

char const* qv::hw::impl::systemName() { return " MacOS"; }
