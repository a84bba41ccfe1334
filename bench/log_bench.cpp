// logInfo with standard output sent to /dev/null, on 1 and 8 threads, beside
// a peer that formats the same line with vsnprintf and prints it with one
// fwrite under a mutex. Every message differs, so none is dropped as a repeat.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "qv/log.h"

namespace {

int g_savedStdout = -1;

void toDevNull(benchmark::State const&) {
    // Past the flush nothing is stored, so a long run does not grow memory.
    qv::flushStartupMessages();
    std::fflush(stdout);
    g_savedStdout = ::dup(1);
    int const null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(null);
}

void restoreStdout(benchmark::State const&) {
    std::fflush(stdout);
    ::dup2(g_savedStdout, 1);
    ::close(g_savedStdout);
}

void BM_Qv_LogInfo(benchmark::State& state) {
    int const thread = state.thread_index();
    long long i = 0;
    for (auto _ : state) qv::logInfo("thread %d message %lld", thread, i++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Qv_LogInfo)->Setup(toDevNull)->Teardown(restoreStdout)->Threads(1)->Threads(8)->UseRealTime();

std::mutex g_peerMutex;

void peerLog(char const* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    char buf[256];
    int const n = std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n <= 0) return;
    std::lock_guard<std::mutex> lock(g_peerMutex);
    static constexpr char kPrefix[] = "\x1b[96m[INFO]\x1b[0m ";
    std::fwrite(kPrefix, 1, sizeof kPrefix - 1, stdout);
    std::fwrite(buf, 1, static_cast<std::size_t>(n), stdout);
    std::fputc('\n', stdout);
}

void BM_Peer_LogInfo(benchmark::State& state) {
    int const thread = state.thread_index();
    long long i = 0;
    for (auto _ : state) peerLog("thread %d message %lld", thread, i++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Peer_LogInfo)->Setup(toDevNull)->Teardown(restoreStdout)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
