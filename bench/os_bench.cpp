// Environment, loader and process calls beside the plain C calls they wrap:
// getEnv vs getenv plus a qv::String of the value; env() vs a walk of environ
// into std::strings (40 and 1,000 entries); dlSym vs dlsym on libz; a waited
// execV of /bin/true vs posix_spawn and waitpid with a prepared environment.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qv/os.h"

// Declared outside the unnamed namespace, since inside it the name would mean a separate variable
// with internal linkage and not the C library's array.
extern char** environ;

namespace {

// Counts entries up to the null pointer that ends environ.
int environSize() {
    int n = 0;
    for (char** e = environ; *e != nullptr; ++e) ++n;
    return n;
}

// Grows the environment to about n entries with variables of its own and
// removes them again.
class SizedEnvironment {
public:
    // Adds variables until the total reaches n, and adds none if the process already has that
    // many. With 25 variables inherited and n = 40, it sets fifteen, numbered 0 to 14. The recount
    // on each step is slow but falls outside the timed loops.
    explicit SizedEnvironment(int n) {
        for (int i = 0; environSize() < n; ++i) {
            m_added.push_back("QV_BENCH_FILL_" + std::to_string(i));
            ::setenv(m_added.back().c_str(), "a value of some thirty bytes..", 1);
        }
    }
    // Unsets just the names recorded in m_added, so the next benchmark starts from the inherited
    // environment.
    ~SizedEnvironment() {
        for (std::string const& name : m_added) ::unsetenv(name.c_str());
    }
    // A copy would hold the same names and unset them while the first object still relies on them.
    SizedEnvironment(SizedEnvironment const&) = delete;
    SizedEnvironment& operator=(SizedEnvironment const&) = delete;

private:
    std::vector<std::string> m_added;
};

char const* const kName = "QV_BENCH_VALUE";
char const* const kValue = "/opt/some/install/prefix/with/a/path";

void BM_Qv_GetEnv(benchmark::State& state) {
    // Held only for its lifetime: the filler variables stay set until the function returns. The
    // measured variable is set after the fill, so it comes on top of the 40.
    SizedEnvironment const sized(40);
    ::setenv(kName, kValue, 1);
    qv::String const name(kName);
    for (auto _ : state) benchmark::DoNotOptimize(qv::os::getEnv(name));
    ::unsetenv(kName);
}
BENCHMARK(BM_Qv_GetEnv);

void BM_Peer_GetEnv(benchmark::State& state) {
    SizedEnvironment const sized(40);
    ::setenv(kName, kValue, 1);
    // The qv::String is built inside the loop so that both sides pay for producing an owned value.
    for (auto _ : state) benchmark::DoNotOptimize(qv::String(std::getenv(kName)));
    ::unsetenv(kName);
}
BENCHMARK(BM_Peer_GetEnv);

void BM_Qv_Env(benchmark::State& state) {
    SizedEnvironment const sized(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(qv::os::env());
}
BENCHMARK(BM_Qv_Env)->Arg(40)->Arg(1000);

void BM_Peer_Env(benchmark::State& state) {
    SizedEnvironment const sized(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Built anew each round, so the growth of the vector and the string copies are part of the
        // time.
        std::vector<std::string> all;
        for (char** e = environ; *e != nullptr; ++e) all.emplace_back(*e);
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_Peer_Env)->Arg(40)->Arg(1000);

// SkipWithError does not leave the calling benchmark. It makes the timed loop run zero times, and
// the code after the loop still executes, so callers test the handle before dlclose.
void* openZlib(benchmark::State& state) {
    void* h = ::dlopen("libz.so.1", RTLD_LAZY | RTLD_GLOBAL);
    if (h == nullptr) state.SkipWithError("no libz.so.1");
    return h;
}

void BM_Qv_DlSym(benchmark::State& state) {
    void* h = openZlib(state);
    qv::String const name("zlibVersion");
    for (auto _ : state) benchmark::DoNotOptimize(qv::os::dlSym(name, h));
    if (h) ::dlclose(h);
}
BENCHMARK(BM_Qv_DlSym);

void BM_Peer_DlSym(benchmark::State& state) {
    void* h = openZlib(state);
    for (auto _ : state) benchmark::DoNotOptimize(::dlsym(h, "zlibVersion"));
    if (h) ::dlclose(h);
}
BENCHMARK(BM_Peer_DlSym);

void BM_Qv_ExecVTrue(benchmark::State& state) {
    qv::String const path("/bin/true");
    qv::StringVector const none;
    for (auto _ : state) benchmark::DoNotOptimize(qv::os::execV(path, none, true, none));
}
BENCHMARK(BM_Qv_ExecVTrue)->Unit(benchmark::kMicrosecond);

void BM_Peer_ExecVTrue(benchmark::State& state) {
    std::vector<char*> envp;
    // Picks out PATH, HOME and USER before timing starts. rfind with position 0 is a prefix test,
    // and the equals sign in the prefix keeps a name such as PATHEXT from matching. The pointers
    // kept are those of environ itself, so the environment must not change while envp is in use.
    for (char** e = environ; *e != nullptr; ++e) {
        std::string const entry = *e;
        if (entry.rfind("PATH=", 0) == 0 || entry.rfind("HOME=", 0) == 0 || entry.rfind("USER=", 0) == 0)
            envp.push_back(*e);
    }
    // posix_spawn finds the end of the array by this null pointer.
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        // A zero return means success, and only then does pid name a child. Waiting for it makes
        // the full run of the child count and reaps it, so no zombies pile up over the iterations.
        if (::posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, envp.data()) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
}
BENCHMARK(BM_Peer_ExecVTrue)->Unit(benchmark::kMicrosecond);

} // namespace
