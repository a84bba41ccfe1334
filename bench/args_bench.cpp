// Growth of the command-line parser. Parsing is never a hot path and has no
// peer to beat, so the peer here is the linear expectation: BM_Qv_ArgsGrowth
// parses 1,000 arguments against 100 definitions once, BM_Peer_ArgsGrowth
// parses 50 arguments against 5 definitions 20 times. A ratio near 1 shows
// that construction, unknown(), usage() and help() grow linearly; a quadratic
// step would put it near 20.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "qv/args.h"

namespace {

struct Workload {
    std::vector<qv::String> args;
    std::vector<qv::String> shortNames;
    std::vector<qv::String> longNames;
};

// Definitions "a0".."aN" (long "opt0".."optN"); the arguments cycle through
// their values, a few unknown options and absolute paths.
Workload makeWorkload(std::size_t nArgs, std::size_t nDefs) {
    Workload w;
    for (std::size_t d = 0; d < nDefs; ++d) {
        w.shortNames.emplace_back(("a" + std::to_string(d)).c_str());
        w.longNames.emplace_back(("opt" + std::to_string(d)).c_str());
    }
    w.args.emplace_back("prog");
    for (std::size_t i = 1; i < nArgs; ++i) {
        std::size_t const d = i % nDefs;
        std::string a;
        switch (i % 4) {
        case 0: a = "-a" + std::to_string(d) + ":" + std::to_string(i); break;
        case 1: a = "--OPT" + std::to_string(d) + ":v"; break;
        case 2: a = "/home/u/file" + std::to_string(i) + ".png"; break;
        default: a = "-unknown" + std::to_string(i); break;
        }
        w.args.emplace_back(a.c_str());
    }
    return w;
}

std::size_t parse(Workload const& w) {
    qv::StringVector v;
    for (qv::String const& a : w.args) v.push_back(a);
    qv::Args args(v);
    for (std::size_t d = 0; d < w.shortNames.size(); ++d)
        args.add(w.shortNames[d], w.longNames[d], "value", "An option.");
    std::size_t n = args.unknown().size();
    n += args.usage().len();
    n += args.help("app", "app", "1.0", "[file]", "-a0:1", "notice").len();
    return n;
}

void BM_Qv_ArgsGrowth(benchmark::State& state) {
    Workload const w = makeWorkload(1000, 100);
    for (auto _ : state) benchmark::DoNotOptimize(parse(w));
}
BENCHMARK(BM_Qv_ArgsGrowth);

void BM_Peer_ArgsGrowth(benchmark::State& state) {
    Workload const w = makeWorkload(50, 5);
    for (auto _ : state) {
        for (int k = 0; k < 20; ++k) benchmark::DoNotOptimize(parse(w));
    }
}
BENCHMARK(BM_Peer_ArgsGrowth);

} // namespace
