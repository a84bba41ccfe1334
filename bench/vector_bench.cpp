// qv::ds::Vector against std::vector on the same inputs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "qv/vector.h"

namespace {

constexpr int kCount = 1 << 20;

// Appends of 1M ints into an empty vector: the doubling growth path.
template <class V>
void pushBack(benchmark::State& state) {
    for (auto _ : state) {
        // A new vector in each pass makes every pass pay for the whole growth again, and for
        // freeing the storage.
        V v;
        for (int i = 0; i < kCount; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
        // Makes the compiler treat the stored elements as read, so it cannot drop the writes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Copy construction of a 1M-element vector.
template <class V>
void copy(benchmark::State& state) {
    // Filled before the loop, so only the copy and its release are timed.
    V source;
    for (int i = 0; i < kCount; ++i) source.push_back(i);
    for (auto _ : state) {
        V v(source);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    // iterations() is 64 bits wide and comes first, so the product is not computed in int. One
    // pass counts 1048576 * 4 = 4194304 bytes where int has four bytes.
    state.SetBytesProcessed(state.iterations() * kCount * static_cast<std::int64_t>(sizeof(int)));
}

void BM_Qv_VectorPushBack(benchmark::State& state) { pushBack<qv::ds::Vector<int>>(state); }
void BM_Peer_VectorPushBack(benchmark::State& state) { pushBack<std::vector<int>>(state); }
void BM_Qv_VectorCopy(benchmark::State& state) { copy<qv::ds::Vector<int>>(state); }
void BM_Peer_VectorCopy(benchmark::State& state) { copy<std::vector<int>>(state); }

BENCHMARK(BM_Qv_VectorPushBack);
BENCHMARK(BM_Peer_VectorPushBack);
BENCHMARK(BM_Qv_VectorCopy);
BENCHMARK(BM_Peer_VectorCopy);

} // namespace
