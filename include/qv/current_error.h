// The current-error record: one process-wide record of the last system error.
//
// A function that makes a system call whose failure matters brackets it:
// clearCurrentError() directly before, captureCurrentError(name) directly
// after, so the record then holds {errno, the function's name, the message}.
// Reading it is how callers learn what failed and why; none of these functions
// fails or reports otherwise (a failed allocation passes through).
//
// Thread-safety: one mutex guards the record, so a reader never sees the
// fields of two errors mixed. The record is not per thread: a thread that
// needs its own error reads it right after its capture. The record stays
// usable while the process exits.
#pragma once

#include <cstdint>

#include "qv/string.h"

namespace qv::os {

struct ErrorInfo {
    std::int64_t code = 0; // errno when captured, 0 when clear
    String caller;         // name of the reporting function
    String message;        // trimmed of white space at both ends
};

// A copy of the record, taken under the lock.
ErrorInfo currentError();
std::int64_t currentErrorCode();
String currentErrorMessage();
String currentErrorCaller();

// Stores {code, caller, message trimmed at both ends}.
void setCurrentError(long long code, String caller, String message);

// Stores errno, the caller and the text of strerror(errno), joined with any
// pending dynamic-loader error as "text [loader text]" (either alone when the
// other is absent). Consumes the loader error.
void captureCurrentError(String caller);

// As captureCurrentError(caller), but when the bracketed call's own result
// says it succeeded, stores {0, caller, ""} whatever errno holds: some
// successful calls (glibc's realpath, for one) leave errno set. A pending
// loader error is discarded either way.
void captureCurrentError(String caller, bool callSucceeded);

// Stores {0, "", ""}, discards any pending loader error and sets errno to 0.
void clearCurrentError();

} // namespace qv::os
