/*
 * Compares the typed vectors with std::vector on two jobs: appending about a million ints one at a
 * time, and a linear search for a 3-float vector. The search data places its only match at the
 * end, so both sides walk the full array.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "qv/typed_vectors.h"

namespace {

constexpr int kCount = 1 << 20;

void BM_Qv_Int32VectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        qv::ds::Int32Vector v;
        // Nothing is reserved on either side, so the cost of repeated growth is included.
        for (int i = 0; i < kCount; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_Qv_Int32VectorPushBack);

void BM_Peer_Int32VectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < kCount; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_Peer_Int32VectorPushBack);

using Vec3f = qv::math::VecT<3, float>;

// For the last index, 1048575, this gives {575, 3, 0.5}.
Vec3f element(int i) { return Vec3f{float(i % 1000), float(i % 7), 0.5f}; }

// The probe matches only the last element, so every search scans the whole
// array; most elements differ in the first component already.
Vec3f const kProbe = element(kCount - 1);

void BM_Qv_Vec3fVectorFind(benchmark::State& state) {
    qv::ds::Vec3fVector v;
    // The third component is 0.25 against 0.5 in the probe, far beyond the 1e-5 tolerance, so no
    // filler element can match even where the first two agree.
    for (int i = 0; i < kCount - 1; ++i) v.push_back(Vec3f{float(i % 1000), float(i % 7), 0.25f});
    v.push_back(kProbe);
    for (auto _ : state) benchmark::DoNotOptimize(v.find(kProbe));
}
BENCHMARK(BM_Qv_Vec3fVectorFind);

// A hand loop with the same tolerance and the same early exit.
std::int64_t handFind(std::vector<Vec3f> const& v, Vec3f const& p) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        Vec3f const& e = v[i];
        if (std::fabs(p[0] - e[0]) < 1e-5f && std::fabs(p[1] - e[1]) < 1e-5f &&
            std::fabs(p[2] - e[2]) < 1e-5f)
            return static_cast<std::int64_t>(i);
    }
    // Reached only when no element lies within the tolerance in all three components.
    return -1;
}

void BM_Peer_Vec3fVectorFind(benchmark::State& state) {
    std::vector<Vec3f> v;
    for (int i = 0; i < kCount - 1; ++i) v.push_back(Vec3f{float(i % 1000), float(i % 7), 0.25f});
    v.push_back(kProbe);
    for (auto _ : state) benchmark::DoNotOptimize(handFind(v, kProbe));
}
BENCHMARK(BM_Peer_Vec3fVectorFind);

} // namespace
