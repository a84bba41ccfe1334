#include <benchmark/benchmark.h>

#include <vector>

#include "qv/vector.h"

namespace {

constexpr int kCount = 1 << 20;

void BM_Qv_VectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        qv::ds::Vector<int> v;
        for (int i = 0; i < kCount; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_Qv_VectorPushBack);

void BM_Peer_VectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < kCount; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_Peer_VectorPushBack);

} // namespace
