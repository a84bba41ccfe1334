// Private to the library: the children started without waiting, reaped by
// later calls, and the opener that hands a path or URL to the system's
// program.
#pragma once

#include <sys/types.h>

#include "qv/string.h"

namespace qv::impl {

// Remembers a child the library started and will not wait for.
void trackChild(pid_t pid);

// Polls every remembered child without blocking and forgets those that ended
// (reaped here) or are no longer ours (ECHILD). errno is left as it was and
// the record is not touched.
void reapTrackedChildren();

// Starts the opener program with the arguments {program, text}, no shell, the
// whole environment and the standard streams on /dev/null; does not wait (the
// child is tracked) and ignores a failed start. The program is the one set by
// setOpenerProgram, else defaultProgram.
void runOpener(char const* defaultProgram, char const* text);

// For tests: runs program instead of the platform's opener; "" restores it.
void setOpenerProgram(qv::String const& program);

} // namespace qv::impl
