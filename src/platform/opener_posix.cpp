// Assumes POSIX: posix_spawn with file actions, /dev/null.
#include <fcntl.h>
#include <spawn.h>

#include <mutex>
#include <vector>

#include "platform/posix.h"
#include "platform/process_impl.h"
#include "qv/os.h"

namespace qv::impl {
namespace {

struct Opener {
    std::mutex mutex;
    qv::String program;
};

Opener& opener() {
    static Opener* const s_opener = new Opener();
    return *s_opener;
}

} // namespace

void setOpenerProgram(qv::String const& program) {
    Opener& o = opener();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.program = program;
}

void runOpener(char const* defaultProgram, char const* text) {
    ErrnoGuard const keepErrno;
    qv::String program;
    {
        Opener& o = opener();
        std::lock_guard<std::mutex> lock(o.mutex);
        program = o.program;
    }
    if (program.isEmpty()) program = qv::String(defaultProgram);

    // The whole environment: the opener needs the display, its authority and
    // the session bus.
    qv::StringVector const all = os::env();
    std::vector<char*> envp;
    envp.reserve(all.size() + 1);
    for (qv::String const& e : all) envp.push_back(const_cast<char*>(e.buf()));
    envp.push_back(nullptr);

    char* argv[] = {const_cast<char*>(program.buf()), const_cast<char*>(text), nullptr};

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return;
    bool ok = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
              ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
              ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
    pid_t pid = 0;
    if (ok) ok = ::posix_spawn(&pid, program.buf(), &actions, nullptr, argv, envp.data()) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    if (ok) trackChild(pid);
}

} // namespace qv::impl
