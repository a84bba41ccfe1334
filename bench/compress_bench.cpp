/*
 * Times qv's compression, decompression, hex encoding and hex decoding against direct zlib calls
 * and plain table loops on the same data. The inputs form a chain of lazily built statics: the
 * float samples come first, and the packed and hex forms are derived from them with qv's own
 * functions, so the peers decode what qv produced. Each benchmark fetches its input before its
 * loop, which keeps that one-time work out of the measurement. Output buffers are allocated inside
 * the loops on both sides, and throughput is counted in raw bytes, not packed or hex bytes.
 */
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qv/compress.h"

namespace {

// 67,108,864 bytes, which is 16,777,216 float samples.
constexpr std::size_t kBytes = 64u << 20;

using Bytes = qv::ds::Vector<unsigned char>;

// 64 MiB of float samples of a noisy curve: deflate shrinks it somewhat.
Bytes const& floatData() {
    static Bytes const data = [] {
        Bytes v(kBytes, false);
        std::uint32_t x = 1;
        for (std::size_t i = 0; i < kBytes / sizeof(float); ++i) {
            // Unsigned arithmetic wraps at 32 bits, and x starts at 1, so each run gets the same
            // data and the compressed size is repeatable.
            x = x * 1664525u + 1013904223u;
            // x >> 28 is 0 to 15, so the noise added to the sine lies between 0 and 0.015.
            float const f = std::sin(static_cast<float>(i) * 0.001f) + static_cast<float>(x >> 28) * 1e-3f;
            // The vector holds bytes, and memcpy stores a float into it without breaking the
            // aliasing rules.
            std::memcpy(v.data() + i * sizeof f, &f, sizeof f);
        }
        return v;
    }();
    return data;
}

Bytes const& compressedData() {
    static Bytes const packed = qv::compress(floatData());
    return packed;
}

void BM_Qv_Compress(benchmark::State& state) {
    Bytes const& data = floatData();
    for (auto _ : state) {
        Bytes v = qv::compress(data);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
// The count is fixed at three passes instead of being grown until a minimum time is reached.
BENCHMARK(BM_Qv_Compress)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Peer_Compress(benchmark::State& state) {
    Bytes const& data = floatData();
    for (auto _ : state) {
        // compressBound gives the worst-case output size, so compress2 cannot run out of room. len
        // goes in as the capacity and comes back as the length used, so it is set afresh on each
        // pass.
        uLong const bound = compressBound(kBytes);
        std::vector<unsigned char> out(bound);
        uLongf len = bound;
        compress2(out.data(), &len, data.data(), kBytes, Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_Peer_Compress)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Qv_Decompress(benchmark::State& state) {
    Bytes const& packed = compressedData();
    for (auto _ : state) {
        Bytes v = qv::decompress(packed, false, kBytes);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_Qv_Decompress)->Unit(benchmark::kMillisecond);

void BM_Peer_Decompress(benchmark::State& state) {
    Bytes const& packed = compressedData();
    for (auto _ : state) {
        // new without parentheses leaves the bytes uninitialised, so the peer spends no time
        // zeroing 64 MiB that is about to be overwritten. A std::vector would zero them first.
        std::unique_ptr<unsigned char[]> out(new unsigned char[kBytes]);
        uLongf len = kBytes;
        uncompress(out.get(), &len, packed.data(), packed.size());
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_Peer_Decompress)->Unit(benchmark::kMillisecond);

void BM_Qv_EncodeHex(benchmark::State& state) {
    Bytes const& data = floatData();
    for (auto _ : state) {
        Bytes v = qv::encodeHex(data);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_Qv_EncodeHex)->Unit(benchmark::kMillisecond);

// The classic tight loop: one 256-entry table of digit pairs.
struct PairTable {
    std::uint16_t pair[256];
    PairTable() {
        char const digits[] = "0123456789abcdef";
        for (int i = 0; i < 256; ++i) {
            // For i = 167 (0xa7) the high half is 10 and the low half 7, which gives the
            // characters 'a' and '7'.
            char const two[2] = {digits[i >> 4], digits[i & 15]};
            std::memcpy(&pair[i], two, 2);
        }
    }
};

void BM_Peer_EncodeHex(benchmark::State& state) {
    static PairTable const table;
    Bytes const& data = floatData();
    for (auto _ : state) {
        std::unique_ptr<unsigned char[]> out(new unsigned char[2 * kBytes]);
        unsigned char const* in = data.data();
        for (std::size_t i = 0; i < kBytes; ++i) std::memcpy(out.get() + 2 * i, &table.pair[in[i]], 2);
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_Peer_EncodeHex)->Unit(benchmark::kMillisecond);

Bytes const& hexData() {
    static Bytes const hex = qv::encodeHex(floatData());
    return hex;
}

void BM_Qv_DecodeHex(benchmark::State& state) {
    Bytes const& hex = hexData();
    for (auto _ : state) {
        Bytes v = qv::decodeHex(hex);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_Qv_DecodeHex)->Unit(benchmark::kMillisecond);

void BM_Peer_DecodeHex(benchmark::State& state) {
    // The array is static, so it starts zeroed and outlives the lambda that returns its address.
    // Characters that are not hex digits therefore map to 0 with no error. The input comes from
    // encodeHex, so the loop carries no check.
    static unsigned char const* const table = [] {
        static unsigned char t[256] = {};
        for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<unsigned char>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<unsigned char>(c - 'A' + 10);
        return t;
    }();
    Bytes const& hex = hexData();
    for (auto _ : state) {
        std::unique_ptr<unsigned char[]> out(new unsigned char[kBytes]);
        unsigned char const* in = hex.data();
        // Two characters make one byte: "a7" looks up 10 and 7, and 10 << 4 | 7 is 167. The hex
        // input must hold 2 * kBytes characters.
        for (std::size_t i = 0; i < kBytes; ++i)
            out[i] = static_cast<unsigned char>((table[in[2 * i]] << 4) | table[in[2 * i + 1]]);
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_Peer_DecodeHex)->Unit(benchmark::kMillisecond);

} // namespace
