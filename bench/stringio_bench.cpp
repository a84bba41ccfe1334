/*
 * Times building long texts, with qv::StringIO against std::string and fmt. There are three kinds
 * of work: appending a million short pieces, appending printf-style pieces, and rendering an array
 * of 3-float points as text. Each round starts with an empty output object, so buffer growth and
 * release are part of the result. The render cases share one point array that is built once,
 * outside the timed loops.
 */
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "qv/stringio.h"
#include "qv/typed_vectors.h"

namespace {

// The eight words hold 24 bytes together, so 1 << 20 pieces make a text of 3,145,728 bytes. The
// index mask i & 7 depends on there being exactly eight words.
constexpr int kPieces = 1 << 20;
char const* const kWords[] = {"a", "bc", "def", "ghij", "klmno", "pq", " ", "rstuvw"};

void BM_Qv_StringIOAppend(benchmark::State& state) {
    for (auto _ : state) {
        qv::StringIO s;
        for (int i = 0; i < kPieces; ++i) s << kWords[i & 7];
        benchmark::DoNotOptimize(s.buf());
    }
}
BENCHMARK(BM_Qv_StringIOAppend)->Unit(benchmark::kMillisecond);

void BM_Peer_StringIOAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < kPieces; ++i) s.append(kWords[i & 7]);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Peer_StringIOAppend)->Unit(benchmark::kMillisecond);

// printf-style pieces appended one by one.
void BM_Qv_StringIOPrint(benchmark::State& state) {
    for (auto _ : state) {
        qv::StringIO s;
        for (int i = 0; i < 4096; ++i) s.print("%d:%s ", i, kWords[i & 7]);
        benchmark::DoNotOptimize(s.buf());
    }
}
BENCHMARK(BM_Qv_StringIOPrint)->Unit(benchmark::kMicrosecond);

void BM_Peer_StringIOPrint(benchmark::State& state) {
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < 4096; ++i) {
            // The longest piece, such as 4095:rstuvw and its space, has 12 characters, so n never
            // exceeds the buffer.
            char buf[64];
            int const n = std::snprintf(buf, sizeof buf, "%d:%s ", i, kWords[i & 7]);
            s.append(buf, static_cast<std::size_t>(n));
        }
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Peer_StringIOPrint)->Unit(benchmark::kMicrosecond);

// Built on the first call and shared by both render cases. Indices below 1 << 20 are exact as
// float. The components mix texts that shorten well, such as 0.25 and 1.5, with thirds that use
// all the decimals.
qv::ds::Vec3fVector const& points() {
    static qv::ds::Vec3fVector const v = [] {
        qv::ds::Vec3fVector p(1u << 20, false, {});
        for (std::uint64_t i = 0; i < p.size(); ++i) {
            float const f = static_cast<float>(i);
            p[i] = {f * 0.25f, -f / 3.0f, 1.5f};
        }
        return p;
    }();
    return v;
}

void BM_Qv_RenderVec3f(benchmark::State& state) {
    // The view is taken from the static array, which outlives it.
    qv::BufRef const view = points();
    for (auto _ : state) {
        qv::StringIO s(view, true);
        benchmark::DoNotOptimize(s.buf());
    }
}
BENCHMARK(BM_Qv_RenderVec3f)->Unit(benchmark::kMillisecond);

// The same texts with fmt: 6 decimals, the last one dropped after a 0, then
// trailing zeros and a bare point.
void BM_Peer_RenderVec3f(benchmark::State& state) {
    qv::ds::Vec3fVector const& v = points();
    for (auto _ : state) {
        fmt::memory_buffer out;
        bool first = true;
        for (std::uint64_t i = 0; i < v.size(); ++i) {
            float comps[3];
            std::memcpy(comps, &v[i], sizeof comps);
            for (float c : comps) {
                // A space goes before every number but the first, across point borders too, so no
                // separator trails.
                if (!first) out.push_back(' ');
                first = false;
                std::size_t const start = out.size();
                fmt::format_to(std::back_inserter(out), FMT_STRING("{:.6f}"), static_cast<double>(c));
                std::size_t len = out.size() - start;
                char const* t = out.data() + start;
                char const* dot = static_cast<char const*>(std::memchr(t, '.', len));
                if (dot) {
                    std::size_t const d = static_cast<std::size_t>(dot - t);
                    // When the fifth decimal is 0 the sixth is dropped whatever it is, so 1.234507
                    // becomes 1.23450 and then 1.2345.
                    if (t[len - 2] == '0') --len;
                    while (len > d && (t[len - 1] == '0' || t[len - 1] == '.')) --len;
                }
                // Cuts the shortened number's tail off the buffer, so the next one follows
                // directly. The loop above stops at the point's position: 100.000000 shrinks to
                // 100 and keeps its integer zeros.
                out.resize(start + len);
            }
        }
        out.push_back('\0');
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Peer_RenderVec3f)->Unit(benchmark::kMillisecond);

} // namespace
