/*
 * Times turning numbers into text and text into numbers, with qv::String measured against fmt,
 * snprintf and std::from_chars. Each loop steps through a small fixed table, so successive rounds
 * see values of different length and magnitude. The parse cases share one template per side, and
 * thin wrappers choose the number type and the table. Results go through DoNotOptimize, which
 * keeps the compiler from dropping the work.
 */
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "qv/string.h"

namespace {

// The printf cases index this table with i & 7, so it must keep at least eight entries. The format
// cases use kValueCount and follow its size.
double const kValues[] = {3.14159265358979, -0.001, 12345.678, 1e-9, 0.5, 987654321.123456, -42.0, 2.0 / 3.0};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

// Both text tables must hold kTextCount entries, because the parse templates receive a bare
// pointer and cannot check the length.
char const* const kDoubleTexts[] = {"3.14159", "-0.001",           "12345.678", "1e-9",
                                    "0.5",     "987654321.123456", "-42",       "0.666666666667"};
// Includes both ends of the 32-bit int range.
char const* const kIntTexts[] = {"0", "42", "-17", "123456", "-2147483648", "2147483647", "99", "65535"};
constexpr int kTextCount = 8;

void BM_Qv_FormatDouble3(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        qv::String s = qv::String::format(kValues[i], 3);
        benchmark::DoNotOptimize(s.buf());
        i = (i + 1) % kValueCount;
    }
}
BENCHMARK(BM_Qv_FormatDouble3);

void BM_Peer_FormatDouble3(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        // A memory_buffer starts with storage inside the object, and these short texts fit there,
        // so the peer makes no heap allocation.
        fmt::memory_buffer buf;
        fmt::format_to(std::back_inserter(buf), "{:.3f}", kValues[i]);
        benchmark::DoNotOptimize(buf.data());
        i = (i + 1) % kValueCount;
    }
}
BENCHMARK(BM_Peer_FormatDouble3);

// printf-style text: short texts take the one-pass stack path.
void BM_Qv_Printf(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        qv::String s = qv::String::format("frame %04d of %s (%.2f%%)", i, "shot_010", kValues[i & 7]);
        benchmark::DoNotOptimize(s.buf());
        // Keeps i within 0 to 1023, so %04d writes exactly four digits.
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_Qv_Printf);

void BM_Peer_Printf(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        char buf[256];
        int const n =
            std::snprintf(buf, sizeof buf, "frame %04d of %s (%.2f%%)", i, "shot_010", kValues[i & 7]);
        // n is the full length snprintf wanted, and it is usable as the size only because the text
        // fits. The longest, with 987654321.12, has 38 characters.
        std::string s(buf, static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(s.data());
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_Peer_Printf);

// One loop for each side of the parse cases, over the same eight texts.
template <class T>
void qvParse(benchmark::State& state, char const* const* texts) {
    qv::String strings[kTextCount];
    // Strings are built ahead of the loop, so only parsing is timed.
    for (int k = 0; k < kTextCount; ++k) strings[k] = qv::String(texts[k], 0);
    int i = 0;
    for (auto _ : state) {
        T v = 0;
        // Both the result of the call and the parsed value are kept alive, otherwise either could
        // be optimized away.
        benchmark::DoNotOptimize(qv::String::parse(strings[i], v));
        benchmark::DoNotOptimize(v);
        i = (i + 1) % kTextCount;
    }
}

template <class T>
void peerParse(benchmark::State& state, char const* const* texts) {
    std::size_t lens[kTextCount];
    // from_chars takes an end pointer instead of looking for a terminator, so the lengths are
    // measured before timing.
    for (int k = 0; k < kTextCount; ++k) lens[k] = std::strlen(texts[k]);
    int i = 0;
    for (auto _ : state) {
        T v = 0;
        auto r = std::from_chars(texts[i], texts[i] + lens[i], v);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::DoNotOptimize(v);
        i = (i + 1) % kTextCount;
    }
}

void BM_Qv_ParseDouble(benchmark::State& state) { qvParse<double>(state, kDoubleTexts); }
BENCHMARK(BM_Qv_ParseDouble);
void BM_Peer_ParseDouble(benchmark::State& state) { peerParse<double>(state, kDoubleTexts); }
BENCHMARK(BM_Peer_ParseDouble);

void BM_Qv_ParseFloat(benchmark::State& state) { qvParse<float>(state, kDoubleTexts); }
BENCHMARK(BM_Qv_ParseFloat);
void BM_Peer_ParseFloat(benchmark::State& state) { peerParse<float>(state, kDoubleTexts); }
BENCHMARK(BM_Peer_ParseFloat);

void BM_Qv_ParseInt(benchmark::State& state) { qvParse<int>(state, kIntTexts); }
BENCHMARK(BM_Qv_ParseInt);
void BM_Peer_ParseInt(benchmark::State& state) { peerParse<int>(state, kIntTexts); }
BENCHMARK(BM_Peer_ParseInt);

} // namespace
