/*
 * Times natural-order sorting of 100,000 file names, with qv::StringVector::sort on one side and
 * std::stable_sort over strverscmp on the other. Both sides draw on the same cached list, so they
 * sort equal input in the same starting order. The four registered functions only choose a side
 * and a name pattern.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "qv/string.h"
#include "qv/string_vector.h"

namespace {

// 100k file names; pattern 0 like "frame12345_67.exr", pattern 1 ends in
// its number like "frame12345".
std::vector<std::string> const& names(int pattern) {
    // One cached list per pattern, so pattern must be 0 or 1. An empty list means not built yet.
    // Once filled it does not change, which keeps the c_str() pointers held by peerSort valid.
    static std::vector<std::string> lists[2];
    auto& list = lists[pattern];
    if (list.empty()) {
        // The fixed seed repeats the same number sequence on each run.
        std::mt19937 rng(42);
        char buf[64];
        for (int i = 0; i < 100000; ++i) {
            if (pattern == 0)
                std::snprintf(buf, sizeof buf, "frame%u_%02u.exr", unsigned(rng() % 100000),
                              unsigned(rng() % 100));
            else
                std::snprintf(buf, sizeof buf, "frame%u", unsigned(rng() % 1000000));
            list.emplace_back(buf);
        }
    }
    return list;
}

void qvSort(benchmark::State& state, int pattern) {
    qv::StringVector base;
    for (auto const& s : names(pattern)) base.push_back(qv::String(s.c_str(), 0));
    for (auto _ : state) {
        state.PauseTiming();
        // Each round needs a fresh unsorted copy, or later rounds would sort sorted data. The copy
        // is made while the clock is paused, but v is released with it running, here and in
        // peerSort.
        qv::StringVector v = base.dup();
        state.ResumeTiming();
        v.sort(false, false);
        benchmark::DoNotOptimize(v.begin());
    }
}

void peerSort(benchmark::State& state, int pattern) {
    std::vector<char const*> base;
    for (auto const& s : names(pattern)) base.push_back(s.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<char const*> v = base;
        state.ResumeTiming();
        // Only pointers move here. strverscmp compares digit runs by value, so frame9 comes before
        // frame10.
        std::stable_sort(v.begin(), v.end(),
                         [](char const* a, char const* b) { return strverscmp(a, b) < 0; });
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_Qv_NaturalSortExr(benchmark::State& state) { qvSort(state, 0); }
void BM_Peer_NaturalSortExr(benchmark::State& state) { peerSort(state, 0); }
void BM_Qv_NaturalSortSeq(benchmark::State& state) { qvSort(state, 1); }
void BM_Peer_NaturalSortSeq(benchmark::State& state) { peerSort(state, 1); }
BENCHMARK(BM_Qv_NaturalSortExr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_NaturalSortExr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qv_NaturalSortSeq)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_NaturalSortSeq)->Unit(benchmark::kMillisecond);

} // namespace
