// Assumes POSIX: dlopen, dlsym, dlclose, stat.
#include "qv/os.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/posix.h"
#include "qv/current_error.h"
#include "qv/path.h"

namespace qv::os {
namespace {

String const& dlOpenCaller() {
    static String const* const s = new String("dlOpen");
    return *s;
}

String const& dlCloseCaller() {
    static String const* const s = new String("dlClose");
    return *s;
}

String const& dlSymCaller() {
    static String const* const s = new String("dlSym");
    return *s;
}

int const kLoadFlags = RTLD_LAZY | RTLD_GLOBAL;

// A candidate is tried only when it names something that is not a directory.
bool isLoadable(String const& file) {
    struct stat st;
    return ::stat(file.buf(), &st) == 0 && (st.st_mode & 0x4000) == 0;
}

// One bracketed load; the record afterwards is its outcome.
void* load(String const& file) {
    return impl::recordCall(
        dlOpenCaller(), [&] { return ::dlopen(file.buf(), kLoadFlags); },
        [](void* h) { return h != nullptr; });
}

} // namespace

void* dlOpen(String const& name, StringVector const& searchDirs) {
    if (name.isEmpty()) return ::dlopen(nullptr, kLoadFlags);

    StringVector found;
    StringVector notFound;
    for (String const& d : searchDirs) {
        Path p(d, true);
        if (p.isFile()) p = Path(p.dir(), true);
        if (p.isDir())
            found.push_back(p.canonical());
        else
            notFound.push_back(d);
    }

    // The search directories are tried by hand: no loader reads PATH, and
    // changing it would show every other thread and child a broken one.
    void* handle = nullptr;
    ErrorInfo outcome;
    bool failedCandidate = false;
    if (!name.contains('/')) {
        for (String const& d : found) {
            String const file = d.endsWith(String("/")) ? d + name : d + "/" + name;
            if (!isLoadable(file)) continue;
            handle = load(file);
            if (handle != nullptr) {
                outcome = currentError();
                break;
            }
            // The first file that would not load explains the failure best.
            if (!failedCandidate) {
                outcome = currentError();
                failedCandidate = true;
            }
        }
    }
    if (handle == nullptr) {
        handle = load(name);
        if (handle != nullptr || !failedCandidate) outcome = currentError();
    }

    String message = outcome.message;
    if (!notFound.empty()) {
        message =
            message + String::format(" dlOpen search dirs not found: %s", notFound.join(String(",")).buf());
    }
    setCurrentError(outcome.code, outcome.caller, message);
    return handle;
}

bool dlClose(void* handle) {
    if (handle == nullptr || handle == RTLD_DEFAULT) return true;
    int const r = impl::recordCall(
        dlCloseCaller(), [&] { return ::dlclose(handle); }, [](int rc) { return rc == 0; });
    return r == 0;
}

void* dlSym(String const& name, void* handle) {
    ::dlerror(); // a pending loader error is not this lookup's
    return impl::recordCall(
        dlSymCaller(), [&] { return ::dlsym(handle != nullptr ? handle : RTLD_DEFAULT, name.buf()); },
        [](void* s) { return s != nullptr; });
}

} // namespace qv::os
