// Started by the directory tests: prints what the executable-path queries give
// for this program, one per line: exePath(), the record's code, caller and
// message right after it, exeDir(), appDir(), resDir(). With the argument
// "delete-self" it first removes its own file (started by its full path).
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "qv/current_error.h"
#include "qv/fs.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "delete-self") == 0 && ::unlink(argv[0]) != 0) return 2;
    qv::os::setCurrentError(99, "sentinel", "sentinel");
    qv::String const exe = qv::fs::exePath();
    qv::os::ErrorInfo const e = qv::os::currentError();
    std::printf("%s\n%lld\n%s\n%s\n", exe.buf(), static_cast<long long>(e.code), e.caller.buf(),
                e.message.buf());
    std::printf("%s\n%s\n%s\n", qv::fs::exeDir().buf(), qv::fs::appDir().buf(), qv::fs::resDir().buf());
    return 0;
}
