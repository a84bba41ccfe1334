// Operating-system services: environment, host name, dynamic libraries, child
// processes and system switches; message dialogs, the user's language and
// localized lookup.
//
// (Opening paragraph: to be completed with the modules.)
#pragma once

#include "qv/string.h"
#include "qv/string_vector.h"

namespace qv::os {

// ---- Environment, host name and dynamic libraries (src/platform/env.cpp, dynlib.cpp)

// ---- Child processes and system switches (src/platform/process.cpp)

// ---- Message dialogs, user language and localized lookup (src/platform/dialogs.cpp)

} // namespace qv::os
