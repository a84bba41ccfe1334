// qv::File against plain stdio (and zlib) doing the same work on the same
// file system: typed vectors raw and compressed, small scalars, text doubles,
// and hostile blocks of growing size.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <zlib.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qv/file.h"
#include "qv/typed_vectors.h"

namespace {

using Bytes = qv::ds::Vector<unsigned char>;
using Mode = qv::File::Mode;
using Format = qv::File::Format;

constexpr std::uint64_t kMiB = 1048576;

// The directory is made on the first call and shared by the benchmarks here. If mkdtemp fails it
// returns null, and the files then go straight into /tmp.
std::string const& dir() {
    static std::string const d = [] {
        char tmpl[] = "/tmp/qv-file-bench-XXXXXX";
        char const* made = ::mkdtemp(tmpl);
        return std::string(made ? made : "/tmp");
    }();
    return d;
}

// Callers pass the uncompressed size, so the rates of raw and compressed cases can be compared
// directly.
void done(benchmark::State& state, std::uint64_t bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

std::string pathOf(char const* name) { return dir() + "/" + name; }

// One vector is kept and rebuilt when a different size is asked for. A reference from an earlier
// call then sees the new contents, so a benchmark must stay with one size while it runs. Fetching
// the vector before the timed loop keeps a rebuild out of the result.
qv::ds::Rgba8Vector const& colours(std::uint64_t bytes) {
    static qv::ds::Rgba8Vector v;
    // bytes must be a multiple of 4, one byte per channel. Otherwise the data would be shorter
    // than the byte count the callers pass on. 100 MiB gives 26,214,400 elements.
    if (v.size() != bytes / 4) {
        v = qv::ds::Rgba8Vector(bytes / 4, false, qv::math::RgbaT<unsigned char>{});
        std::uint32_t x = 1;
        for (std::uint64_t i = 0; i < v.size(); ++i) {
            x = x * 1664525u + 1013904223u;
            // A ramp that climbs by 1 every 16 elements and starts again after 4096: i = 100 gives
            // 6, i = 4095 gives 255 and i = 4096 gives 0.
            auto const g = static_cast<unsigned char>(i % 4096 / 16);
            // x >> 30 adds 0 to 3 of noise to the second channel. The cast wraps at the top of the
            // ramp, so 255 + 3 becomes 2.
            v[i] = qv::math::RgbaT<unsigned char>{{g, static_cast<unsigned char>(g + (x >> 30)), 128, 255}};
        }
    }
    return v;
}

qv::ds::Vec3fVector const& points() {
    // 104,857,600 / 12 rounds down to 8,738,133 elements, or 104,857,596 bytes. That is 4 bytes
    // short of 100 MiB, which is why callers compute the length as points().size() * 12 and never
    // pass 100 * kMiB.
    static qv::ds::Vec3fVector const v = [] {
        qv::ds::Vec3fVector p(100 * kMiB / 12, false, qv::math::VecT<3, float>{});
        for (std::uint64_t i = 0; i < p.size(); ++i) {
            float const t = static_cast<float>(i) * 0.001f;
            p[i] = qv::math::VecT<3, float>{{std::sin(t), std::cos(t), t}};
        }
        return p;
    }();
    return v;
}

// Writes the bytes as they are, replacing an old file of that name. Besides being the timed peer,
// it prepares input for the raw read benchmarks and for the hostile block.
void writePeer(char const* name, void const* data, std::size_t n) {
    FILE* f = std::fopen(pathOf(name).c_str(), "wb");
    std::fwrite(data, 1, n, f);
    std::fclose(f);
}

// ---- 100 MiB typed vectors, uncompressed ----

template <class Vec>
void qvWrite(benchmark::State& state, Vec const& v, std::uint64_t bytes) {
    std::string const p = pathOf("qv.bin");
    for (auto _ : state) {
        // A new File in each pass puts opening and closing inside the timing, as writePeer does
        // with fopen and fclose.
        qv::File f;
        f.open(p.c_str(), Mode::Write, Format::Binary);
        benchmark::DoNotOptimize(f.write(v, false));
        f.close();
    }
    done(state, bytes);
}

// The input is written by writePeer, so the file holds the bare bytes of the vector with no
// header, and the read must yield exactly those bytes.
template <class Vec>
void qvRead(benchmark::State& state, Vec const& v, std::uint64_t bytes) {
    std::string const p = pathOf("qv.bin");
    writePeer("qv.bin", v.data(), bytes);
    // The destination is allocated once, before the loop, and reused. The peer does the same, so
    // neither side is charged for allocation.
    Vec back(v.size(), true, typename Vec::value_type{});
    for (auto _ : state) {
        qv::File f;
        f.open(p.c_str(), Mode::Read, Format::Binary);
        qv::BufRef view = back;
        benchmark::DoNotOptimize(f.read(view));
    }
    done(state, bytes);
}

void peerWrite(benchmark::State& state, void const* data, std::uint64_t bytes) {
    for (auto _ : state) writePeer("peer.bin", data, bytes);
    done(state, bytes);
}

void peerRead(benchmark::State& state, void const* data, std::uint64_t bytes) {
    writePeer("peer.bin", data, bytes);
    // The vector zeroes its memory here, so its pages are already touched when timing starts.
    std::vector<unsigned char> back(bytes);
    for (auto _ : state) {
        FILE* f = std::fopen(pathOf("peer.bin").c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(back.data(), 1, bytes, f));
        std::fclose(f);
    }
    done(state, bytes);
}

void BM_Qv_WriteRgba8Raw(benchmark::State& s) { qvWrite(s, colours(100 * kMiB), 100 * kMiB); }
void BM_Peer_WriteRgba8Raw(benchmark::State& s) { peerWrite(s, colours(100 * kMiB).data(), 100 * kMiB); }
void BM_Qv_ReadRgba8Raw(benchmark::State& s) { qvRead(s, colours(100 * kMiB), 100 * kMiB); }
void BM_Peer_ReadRgba8Raw(benchmark::State& s) { peerRead(s, colours(100 * kMiB).data(), 100 * kMiB); }
// 12 is the size of one element, three floats of 4 bytes.
void BM_Qv_WriteVec3fRaw(benchmark::State& s) { qvWrite(s, points(), points().size() * 12); }
void BM_Peer_WriteVec3fRaw(benchmark::State& s) { peerWrite(s, points().data(), points().size() * 12); }
void BM_Qv_ReadVec3fRaw(benchmark::State& s) { qvRead(s, points(), points().size() * 12); }
void BM_Peer_ReadVec3fRaw(benchmark::State& s) { peerRead(s, points().data(), points().size() * 12); }
BENCHMARK(BM_Qv_WriteRgba8Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_WriteRgba8Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qv_ReadRgba8Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_ReadRgba8Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qv_WriteVec3fRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_WriteVec3fRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qv_ReadVec3fRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_ReadVec3fRaw)->Unit(benchmark::kMillisecond);

// ---- 64 MiB compressed ----

constexpr std::uint64_t kPacked = 64 * kMiB;

// Passes a pointer and a byte count with an explicit compression kind. The View variant below
// hands over the typed vector and a flag instead, so the pair shows whether the two ways in cost
// the same.
void BM_Qv_WriteCompressed(benchmark::State& state) {
    auto const& v = colours(kPacked);
    for (auto _ : state) {
        qv::File f;
        f.open(pathOf("z.qv").c_str(), Mode::Write, Format::Binary);
        benchmark::DoNotOptimize(f.write(v.data(), kPacked, qv::Compression::Zlib));
        f.close();
    }
    done(state, kPacked);
}

void BM_Qv_WriteCompressedView(benchmark::State& state) {
    auto const& v = colours(kPacked);
    for (auto _ : state) {
        qv::File f;
        f.open(pathOf("z.qv").c_str(), Mode::Write, Format::Binary);
        benchmark::DoNotOptimize(f.write(v, true));
        f.close();
    }
    done(state, kPacked);
}

void BM_Peer_WriteCompressed(benchmark::State& state) {
    auto const& v = colours(kPacked);
    std::vector<unsigned char> out;
    for (auto _ : state) {
        // n is the capacity going in and the compressed length coming out, so it must be reset on
        // each pass. After the first pass out already has this size and the resize does nothing.
        uLongf n = compressBound(kPacked);
        out.resize(n);
        compress2(out.data(), &n, reinterpret_cast<Bytef const*>(v.data()), kPacked, Z_DEFAULT_COMPRESSION);
        // Only the n bytes that compress2 produced are written, not the whole buffer.
        writePeer("z.peer", out.data(), n);
    }
    done(state, kPacked);
}

// Writes the file that the three compressed read benchmarks open, the peer included. Each of them
// calls this before its loop, so any one can be run alone with a filter.
void prepareCompressed() {
    qv::File f;
    f.open(pathOf("zr.qv").c_str(), Mode::Write, Format::Binary);
    f.write(colours(kPacked), true);
    f.close();
}

void BM_Qv_ReadCompressed(benchmark::State& state) {
    prepareCompressed();
    for (auto _ : state) {
        qv::File f;
        f.open(pathOf("zr.qv").c_str(), Mode::Read, Format::Binary);
        // v is declared inside the loop, so each pass starts from an empty vector and pays for its
        // storage. The View variant reads into one vector allocated beforehand.
        Bytes v;
        benchmark::DoNotOptimize(f.read(v, qv::Compression::Zlib));
    }
    done(state, kPacked);
}

void BM_Qv_ReadCompressedView(benchmark::State& state) {
    prepareCompressed();
    qv::ds::Rgba8Vector back(kPacked / 4, true, qv::math::RgbaT<unsigned char>{});
    for (auto _ : state) {
        qv::File f;
        f.open(pathOf("zr.qv").c_str(), Mode::Read, Format::Binary);
        qv::BufRef view = back;
        benchmark::DoNotOptimize(f.read(view));
    }
    done(state, kPacked);
}

// The result is a fresh buffer each time, as File's is.
void BM_Peer_ReadCompressed(benchmark::State& state) {
    prepareCompressed();
    for (auto _ : state) {
        std::unique_ptr<unsigned char[]> out(new unsigned char[kPacked]);
        FILE* f = std::fopen(pathOf("zr.qv").c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        // 21 is the length of the header in front of the zlib stream: ".1." takes 3 bytes, then
        // come an 8-byte size, a dot, another 8-byte size and a dot, 3 + 8 + 1 + 8 + 1. hostile()
        // builds the same layout by hand. If the header changes, the offsets here and in
        // BM_Peer_HostileSmallU must change with it.
        long const size = std::ftell(f) - 21;
        std::fseek(f, 21, SEEK_SET);
        std::vector<unsigned char> in(static_cast<std::size_t>(size));
        std::fread(in.data(), 1, in.size(), f);
        std::fclose(f);
        // Set on each pass because uncompress overwrites it with the length it produced. The
        // buffer must hold the full uncompressed size, which is known here and not read from the
        // header.
        uLongf n = kPacked;
        benchmark::DoNotOptimize(uncompress(out.get(), &n, in.data(), in.size()));
    }
    done(state, kPacked);
}
BENCHMARK(BM_Qv_WriteCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qv_WriteCompressedView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_WriteCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qv_ReadCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qv_ReadCompressedView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_ReadCompressed)->Unit(benchmark::kMillisecond);

// ---- 10M binary ints ----

constexpr int kInts = 10000000;

// Measures the cost per call of small writes: ten million ints of 4 bytes, 40,000,000 bytes in
// each pass.
void BM_Qv_WriteInt(benchmark::State& state) {
    for (auto _ : state) {
        qv::File f;
        f.open(pathOf("i.qv").c_str(), Mode::Write, Format::Binary);
        for (int i = 0; i < kInts; ++i) f.write(i);
        f.close();
    }
}

void BM_Peer_WriteInt(benchmark::State& state) {
    std::vector<char> buf(kMiB);
    for (auto _ : state) {
        FILE* f = std::fopen(pathOf("i.peer").c_str(), "wb");
        // setvbuf has to come before any other operation on the stream. buf is declared outside
        // the loop, so it outlives each FILE that uses it.
        std::setvbuf(f, buf.data(), _IOFBF, buf.size());
        for (int i = 0; i < kInts; ++i) std::fwrite(&i, 4, 1, f);
        std::fclose(f);
    }
}

void BM_Qv_ReadInt(benchmark::State& state) {
    {
        // The inner block ends the life of this File before the timed loop opens the same path for
        // reading.
        qv::File f;
        f.open(pathOf("ri.qv").c_str(), Mode::Write, Format::Binary);
        for (int i = 0; i < kInts; ++i) f.write(i);
    }
    for (auto _ : state) {
        qv::File f;
        f.open(pathOf("ri.qv").c_str(), Mode::Read, Format::Binary);
        // The sum of 0 to 9,999,999 is 49,999,995,000,000, far beyond 32 bits. Using it keeps the
        // compiler from dropping the reads.
        long long sum = 0;
        int v = 0;
        for (int i = 0; i < kInts; ++i) {
            f.read(v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Peer_ReadInt(benchmark::State& state) {
    {
        // The input is written through qv::File and read back below with plain 4-byte fread calls.
        // That works only while a binary int is stored as its 4 raw bytes with nothing around it.
        qv::File f;
        f.open(pathOf("ri.qv").c_str(), Mode::Write, Format::Binary);
        for (int i = 0; i < kInts; ++i) f.write(i);
    }
    std::vector<char> buf(kMiB);
    for (auto _ : state) {
        FILE* f = std::fopen(pathOf("ri.qv").c_str(), "rb");
        std::setvbuf(f, buf.data(), _IOFBF, buf.size());
        long long sum = 0;
        int v = 0;
        for (int i = 0; i < kInts; ++i) {
            std::fread(&v, 4, 1, f);
            sum += v;
        }
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Qv_WriteInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_WriteInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qv_ReadInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_ReadInt)->Unit(benchmark::kMillisecond);

// ---- 1M text doubles ----

constexpr int kDoubles = 1000000;

// Values lie between -1000 and 1000, and most need all the decimals printed. sample(0) is exactly
// 0. The call is inside the timed loops of both sides, so its cost is the same for each.
double sample(int i) { return std::sin(i * 0.01) * 1000.0; }

void BM_Qv_WriteTextDouble(benchmark::State& state) {
    for (auto _ : state) {
        qv::File f;
        f.open(pathOf("d.txt").c_str(), Mode::Write, Format::Text);
        for (int i = 0; i < kDoubles; ++i) f.write(sample(i));
        f.close();
    }
}

void BM_Peer_WriteTextDouble(benchmark::State& state) {
    std::vector<char> buf(kMiB);
    for (auto _ : state) {
        FILE* f = std::fopen(pathOf("d.peer").c_str(), "wb");
        std::setvbuf(f, buf.data(), _IOFBF, buf.size());
        // The buffer is cleared for each number but keeps its storage, so formatting does not
        // allocate for every value.
        fmt::memory_buffer text;
        for (int i = 0; i < kDoubles; ++i) {
            text.clear();
            fmt::format_to(std::back_inserter(text), "{:.12f}", sample(i));
            // The same trimming: a last decimal after a '0', trailing zeros, the point.
            std::size_t len = text.size();
            // Twelve decimals are always printed, so the text has at least 14 characters and len -
            // 2 is a valid index. In "12.500000000003" the character before the last is '0', so
            // the 3 is dropped, and removing the zeros then leaves "12.5".
            if (text[len - 2] == '0') --len;
            while (len > 1 && (text[len - 1] == '0' || text[len - 1] == '.')) --len;
            std::fwrite(text.data(), 1, len, f);
        }
        std::fclose(f);
    }
}
BENCHMARK(BM_Qv_WriteTextDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_WriteTextDouble)->Unit(benchmark::kMillisecond);

// ---- hostile blocks: a small U in front of a large stream ----

void hostile(std::int64_t bytes) {
    // Zeros deflate to a tiny fraction of their size, so a short stream expands to the full
    // requested length.
    std::vector<unsigned char> zeros(static_cast<std::size_t>(bytes));
    uLongf n = compressBound(zeros.size());
    std::vector<unsigned char> stream(n);
    compress2(stream.data(), &n, zeros.data(), zeros.size(), Z_DEFAULT_COMPRESSION);
    // The header claims 16 uncompressed bytes while the stream really inflates to the requested
    // size, at least 65,536 in the cases registered below. d is the true length of the compressed
    // stream.
    unsigned long long const u = 16;
    unsigned long long const d = n;
    // The layout is ".1.", u, a dot, d, a dot, then the stream. Both sizes are copied as 8 raw
    // bytes in the machine's own byte order.
    std::string file = ".1.";
    file.append(reinterpret_cast<char const*>(&u), 8);
    file += '.';
    file.append(reinterpret_cast<char const*>(&d), 8);
    file += '.';
    file.append(reinterpret_cast<char const*>(stream.data()), n);
    writePeer("hostile.qv", file.data(), file.size());
}

// The claimed size stays at 16 while the stream grows, so the timings show how far the cost
// follows the real stream and not the claim. The file is built before the loop.
void BM_Qv_HostileSmallU(benchmark::State& state) {
    hostile(state.range(0));
    for (auto _ : state) {
        qv::File f;
        f.open(pathOf("hostile.qv").c_str(), Mode::Read, Format::Binary);
        Bytes v;
        benchmark::DoNotOptimize(f.read(v, qv::Compression::Zlib));
    }
    done(state, static_cast<std::uint64_t>(state.range(0)));
}

void BM_Peer_HostileSmallU(benchmark::State& state) {
    hostile(state.range(0));
    // Room for the claimed 16 bytes only. uncompress stops with Z_BUF_ERROR once this is full, so
    // the peer never inflates the rest, though it does read the whole file.
    std::vector<unsigned char> out(16);
    for (auto _ : state) {
        FILE* f = std::fopen(pathOf("hostile.qv").c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        long const size = std::ftell(f) - 21;
        std::fseek(f, 21, SEEK_SET);
        std::vector<unsigned char> in(static_cast<std::size_t>(size));
        std::fread(in.data(), 1, in.size(), f);
        std::fclose(f);
        uLongf n = out.size();
        benchmark::DoNotOptimize(uncompress(out.data(), &n, in.data(), in.size()));
    }
    done(state, static_cast<std::uint64_t>(state.range(0)));
}
// The sizes are both ends and the powers of 8 between them: 2^16, 2^18, 2^21, 2^24, 2^27 and 2^28
// bytes.
BENCHMARK(BM_Qv_HostileSmallU)->RangeMultiplier(8)->Range(1 << 16, 1 << 28)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_HostileSmallU)->RangeMultiplier(8)->Range(1 << 16, 1 << 28)->Unit(benchmark::kMicrosecond);

} // namespace
