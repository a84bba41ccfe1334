// Private to the library: the platform layer under the process and switch
// functions, one definition per platform (os_linux.cpp, os_macos.cpp).
#pragma once

#include <spawn.h>

namespace qv::os {

// Switch the system's App Nap throttling of this process on and off.
void macos_enable_app_nap();
void macos_disable_app_nap();
// Asks the system to open the NUL-terminated UTF-8 URL or path with its
// default handler; the outcome is not reported.
void macos_open_url(char const* text);

} // namespace qv::os

namespace qv::impl {

// Whether the process runs translated (an x86_64 build on an arm64 Mac).
bool processTranslated();

// Prepares a spawn attribute that prefers native arm64 executables. True when
// attr is initialised and must be used and destroyed; false after a warning
// when it could not be set up (attr is then already released).
bool nativeSpawnAttr(posix_spawnattr_t& attr);

} // namespace qv::impl
