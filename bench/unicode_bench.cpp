/*
 * Measures UTF-8 validation, code point counting and conversion to UTF-16 over about 16 MiB of
 * text, each beside a peer loop. The text is created once and copied once into a qv::String, so
 * both sides read the same bytes. Each benchmark calls setBytes after its loop, when the iteration
 * count is final, to report throughput.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <utf8proc.h>

#include "qv/string.h"

namespace {

// 16 MiB of mixed text: ASCII, two-, three- and four-byte sequences.
std::string const& sampleText() {
    static std::string const text = [] {
        // The literal is split after \x9F because a hex escape takes in every hex digit that
        // follows, and the next letter, e, is one. A piece has 96 bytes and 80 code points.
        std::string const piece =
            "The quick brown fox jumps over the lazy dog. Gr\xC3\xBC\xC3\x9F"
            "e aus K\xC3\xB6ln, "
            "\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD! \xF0\x9F\x98\x80 caf\xC3\xA9 na\xC3\xAF"
            "ve\n";
        std::string s;
        // Only whole pieces are added, so no sequence is cut at the end: 174,762 pieces give
        // 16,777,152 bytes.
        s.reserve(16u << 20);
        while (s.size() + piece.size() <= (16u << 20)) s += piece;
        return s;
    }();
    return text;
}

qv::String const& sampleString() {
    // The size is passed along, so the text need not be measured again.
    static qv::String const s(sampleText().data(), sampleText().size());
    return s;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(sampleText().size()));
}

// Peer: a plain utf8proc_iterate loop over the whole text.
template <bool Count>
std::uint64_t peerWalk(std::string const& t) {
    auto const* p = reinterpret_cast<utf8proc_uint8_t const*>(t.data());
    std::size_t const n = t.size();
    std::size_t i = 0;
    std::uint64_t count = 0;
    while (i < n) {
        utf8proc_int32_t c;
        // A negative result marks a bad sequence. Zero is returned only for empty input, which i <
        // n excludes, so the walk always advances.
        utf8proc_ssize_t const r = utf8proc_iterate(p + i, static_cast<utf8proc_ssize_t>(n - i), &c);
        if (r < 0) {
            if (!Count) return 0;
            i += 1;
        } else {
            i += static_cast<std::size_t>(r);
        }
        ++count;
    }
    return Count ? count : 1;
}

void BM_Qv_IsValidUtf8(benchmark::State& state) {
    qv::String const& s = sampleString();
    for (auto _ : state) benchmark::DoNotOptimize(s.isValidUtf8());
    setBytes(state);
}
BENCHMARK(BM_Qv_IsValidUtf8);

void BM_Peer_IsValidUtf8(benchmark::State& state) {
    std::string const& t = sampleText();
    for (auto _ : state) benchmark::DoNotOptimize(peerWalk<false>(t));
    setBytes(state);
}
BENCHMARK(BM_Peer_IsValidUtf8);

void BM_Qv_Ulen(benchmark::State& state) {
    qv::String const& s = sampleString();
    for (auto _ : state) benchmark::DoNotOptimize(s.ulen());
    setBytes(state);
}
BENCHMARK(BM_Qv_Ulen);

void BM_Peer_Ulen(benchmark::State& state) {
    std::string const& t = sampleText();
    for (auto _ : state) benchmark::DoNotOptimize(peerWalk<true>(t));
    setBytes(state);
}
BENCHMARK(BM_Peer_Ulen);

void BM_Qv_ToUtf16(benchmark::State& state) {
    qv::String const& s = sampleString();
    for (auto _ : state) {
        qv::String::Utf16 v = s.toUtf16();
        benchmark::DoNotOptimize(v.buf());
    }
    setBytes(state);
}
BENCHMARK(BM_Qv_ToUtf16);

// Peer: a hand-written UTF-8 to UTF-16 loop (well-formed input assumed,
// bad lead bytes become U+FFFD) into a buffer sized for the worst case.
void BM_Peer_ToUtf16(benchmark::State& state) {
    std::string const& t = sampleText();
    for (auto _ : state) {
        // No sequence yields more units than it has bytes: four bytes give two units, the others
        // one. The extra element holds the terminator. Allocating and zeroing the buffer is part
        // of the timed work.
        std::vector<char16_t> out(t.size() + 1);
        auto const* p = reinterpret_cast<unsigned char const*>(t.data());
        std::size_t const n = t.size();
        std::size_t i = 0, k = 0;
        while (i < n) {
            unsigned const b = p[i];
            if (b < 0x80) {
                out[k++] = char16_t(b);
                i += 1;
            } else if ((b & 0xE0) == 0xC0 && i + 1 < n) {
                out[k++] = char16_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3Fu));
                i += 2;
            } else if ((b & 0xF0) == 0xE0 && i + 2 < n) {
                out[k++] = char16_t(((b & 0x0F) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu));
                i += 3;
            } else if ((b & 0xF8) == 0xF0 && i + 3 < n) {
                unsigned const cp = ((b & 0x07) << 18) | ((p[i + 1] & 0x3Fu) << 12) |
                                    ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
                // Code points above U+FFFF need a surrogate pair. For U+1F600, 0xF600 >> 10 is
                // 0x3D, giving D83D, and the low ten bits, 0x200, give DE00. The low half can skip
                // the subtraction because 0x10000 has those ten bits clear.
                out[k++] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                out[k++] = char16_t(0xDC00 + (cp & 0x3FF));
                i += 4;
            } else {
                out[k++] = char16_t(0xFFFD);
                i += 1;
            }
        }
        out[k++] = 0;
        // Trims the worst-case size to the units written, terminator included.
        out.resize(k);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state);
}
BENCHMARK(BM_Peer_ToUtf16);

} // namespace
