// Private to the library: the environment lock and a read of one variable
// that leaves the current-error record alone, for modules (the opener, the
// dialog layer, the well-known directories) that must not change the record.
#pragma once

#include <mutex>

#include "qv/string.h"

namespace qv::impl {

// The one lock of this library's environment calls: constant-initialised,
// never destroyed, so it stays usable while the process exits. Taken before
// the error mutex, never after it.
std::mutex& envMutex(); // s_envMutex: constant-initialised, never destroyed

// The value of `name` as getenv gives it, read under envMutex(); "" when it is
// not set. Never touches the current-error record.
qv::String readEnvUnrecorded(char const* name);

// Runs tzset once per process under envMutex(), so that localtime_r, which
// reads TZ from the environment only on its first run, never reads it while a
// setEnv changes the environment.
void initLocalTime();

} // namespace qv::impl
