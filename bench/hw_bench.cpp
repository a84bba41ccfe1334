// The processor queries after the first (the record is built once) beside the
// compiler's own feature test, which reads the variable its runtime filled at
// start-up.
#include <benchmark/benchmark.h>

#include "qv/hw.h"

namespace {

void BM_Qv_CanUseAVX(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qv::hw::canUseAVX());
}
BENCHMARK(BM_Qv_CanUseAVX);

void BM_Qv_HwAVX2(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qv::hw::hwAVX2());
}
BENCHMARK(BM_Qv_HwAVX2);

#if defined(__x86_64__) || defined(__i386__)
void BM_Peer_CanUseAVX(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(__builtin_cpu_supports("avx"));
}
BENCHMARK(BM_Peer_CanUseAVX);

void BM_Peer_HwAVX2(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(__builtin_cpu_supports("avx2"));
}
BENCHMARK(BM_Peer_HwAVX2);
#endif

} // namespace
