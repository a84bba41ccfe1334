// Private to the library: the processor detector behind qv::hw's record and
// the summaries of any record, so tests can format made-up ones.
#pragma once

#include "qv/hw.h"
#include "qv/string.h"

namespace qv::hw::impl {

// Fills info's vendor and its 37 flags from the running processor; off x86
// the vendor is "" and every flag false. Leaves canUseAVX and canUseAVX512.
void detectProcessor(Info& info);

// " Linux" or " MacOS": the running system's name in osInfo.
char const* systemName();

String osInfo(Info const& info);
String hwInfo(Info const& info);

} // namespace qv::hw::impl
