// Assumes Linux: no translation layer, no App Nap; xdg-open opens paths and
// URLs when a graphical session is there.
#include "platform/os_platform.h"

#include "platform/env_impl.h"
#include "platform/process_impl.h"

namespace qv {
namespace os {

void macos_enable_app_nap() {}
void macos_disable_app_nap() {}

void macos_open_url(char const* text) {
    // Without a display xdg-open falls back to text browsers that would take
    // over the terminal.
    if (impl::readEnvUnrecorded("DISPLAY").isEmpty() && impl::readEnvUnrecorded("WAYLAND_DISPLAY").isEmpty())
        return;
    impl::runOpener("/usr/bin/xdg-open", text);
}

} // namespace os

namespace impl {

bool processTranslated() { return false; }

bool nativeSpawnAttr(posix_spawnattr_t&) { return false; }

} // namespace impl
} // namespace qv
