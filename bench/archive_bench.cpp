// Archives: writeZip and readZip beside the same work done through libzip
// directly (zip_source_file, level 1, zip_close; zip_fopen_index and zip_fread
// into files opened with open).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "qv/fs.h"
#include "qv/log.h"
#include "qv/path.h"

namespace {

namespace fsys = std::filesystem;

// One temporary directory for the whole run, removed at exit. The text is
// never destroyed, so the exit handler can still read it.
std::string const& workDir() {
    // The lambda runs on the first call only, and later calls return the same directory. Nothing
    // deletes the string, so destructors of other statics cannot take it away before the exit
    // handler runs.
    static std::string const* const dir = [] {
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // not a string literal. A failure aborts, because the paths in this program are built on
        // this directory.
        char tmpl[] = "/tmp/qv-archive-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        auto* path = new std::string(tmpl);
        // The lambda captures nothing, since atexit takes a plain function pointer. The handler
        // runs after the static pointer is set, so its call to workDir() just reads it. The
        // error_code overload reports a failed removal through ec instead of throwing out of an
        // exit handler, which would end in std::terminate.
        std::atexit([] {
            std::error_code ec;
            fsys::remove_all(workDir(), ec);
        });
        return path;
    }();
    return *dir;
}

// Text-like bytes that deflate shrinks to about a third.
std::string content(std::size_t n, unsigned seed) {
    static char const* const words[] = {"vertex ", "normal ", "0.25 ", "1.5 ", "-3 ", "face ", "uv ", "\n"};
    std::string s;
    // A pass adds at most 8 characters, a 7-character word and one letter. The last pass starts at
    // n - 1 or less, so the text peaks at n + 7 and the 16 spare bytes rule out a reallocation.
    s.reserve(n + 16);
    unsigned x = seed;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 18 of the generator choose the word and bits 24 to 31 the letter. The low
        // bits of a generator with a power-of-two modulus repeat after short cycles, so they are
        // left out. The same n and seed give the same text again.
        s += words[(x >> 16) % 8];
        s += static_cast<char>('a' + (x >> 24) % 26);
    }
    s.resize(n);
    return s;
}

struct Inputs {
    qv::StringVector files;
    std::string archive; // written once by libzip, for the extraction cases
};

// count files of size bytes each, created on first use.
Inputs const& inputs(std::size_t count, std::size_t size) {
    static std::map<std::pair<std::size_t, std::size_t>, Inputs> cache;
    // A std::map keeps its elements in place when others are inserted, so references handed out
    // earlier stay valid as further cases add their entries.
    Inputs& in = cache[{count, size}];
    if (!in.files.empty()) return in;
    std::string const dir = workDir() + "/in-" + std::to_string(count) + "x" + std::to_string(size);
    fsys::create_directories(dir);
    for (std::size_t i = 0; i < count; ++i) {
        std::string const path = dir + "/f" + std::to_string(i) + ".obj";
        // The seed is i + 1, so files in a set start from different generator states. The
        // temporary stream is destroyed at the end of this statement, which flushes and closes the
        // file before writeZip reads it.
        std::ofstream(path, std::ios::binary) << content(size, static_cast<unsigned>(i + 1));
        in.files.push_back(path.c_str());
    }
    in.archive = dir + ".zip";
    // This archive is made by qv::fs::writeZip, and both extraction benchmarks unpack it, so they
    // work on identical bytes.
    if (!qv::fs::writeZip(in.archive.c_str(), in.files)) std::abort();
    // Write the new inputs back now, not during the first timed case.
    ::sync();
    return in;
}

// Adding a file only registers a source. libzip opens, reads and deflates the files inside
// zip_close, so that call carries nearly all the cost and must stay within the timed work.
void peerWrite(std::string const& archive, qv::StringVector const& files) {
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (qv::String const& f : files) {
        std::string const name = std::string("res/") + qv::Path::file(f, false, true).buf();
        zip_int64_t const idx = zip_file_add(za, name.c_str(), zip_source_file(za, f.buf(), 0, -1), 0);
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(za) != 0) std::abort();
}

// Only out and out/res are created, so entry names must have the form res/name. From the second
// pass on, mkdir finds both directories present and its result is ignored, while O_TRUNC lets the
// files be written over.
void peerRead(std::string const& archive, std::string const& out) {
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    ::mkdir(out.c_str(), 0777);
    ::mkdir((out + "/res").c_str(), 0777);
    std::vector<char> buf(256 * 1024);
    zip_int64_t const n = zip_get_num_entries(za, 0);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
        std::string const path = out + "/" + zip_get_name(za, i, ZIP_FL_ENC_RAW);
        zip_file_t* zf = zip_fopen_index(za, i, 0);
        int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        zip_int64_t r;
        while ((r = zip_fread(zf, buf.data(), buf.size())) > 0) {
            if (::write(fd, buf.data(), static_cast<std::size_t>(r)) != r) std::abort();
        }
        ::close(fd);
        zip_fclose(zf);
    }
    // Nothing was changed, so the archive is closed with zip_discard, which frees the handle
    // without writing.
    zip_discard(za);
}

// The static initialiser makes repeated calls cheap and subscribes once. key is static so that its
// address, passed as the first argument, stays valid after the lambda returns.
void quietLog() {
    static bool const once = [] {
        static int key;
        qv::subscribeLog(&key, [](void*, qv::LogType, char const*) {});
        qv::flushStartupMessages();
        return true;
    }();
    (void)once;
}

std::size_t count(benchmark::State const& state) { return static_cast<std::size_t>(state.range(0)); }
std::size_t size(benchmark::State const& state) { return static_cast<std::size_t>(state.range(1)); }

void BM_Qv_Write(benchmark::State& state) {
    quietLog();
    // The set is built here, ahead of the loop, so creating the files and syncing them is not
    // timed.
    Inputs const& in = inputs(count(state), size(state));
    std::string const archive = workDir() + "/qv-out.zip";
    for (auto _ : state) {
        if (!qv::fs::writeZip(archive.c_str(), in.files)) state.SkipWithError("writeZip failed");
    }
}

void BM_Peer_Write(benchmark::State& state) {
    Inputs const& in = inputs(count(state), size(state));
    std::string const archive = workDir() + "/peer-out.zip";
    for (auto _ : state) peerWrite(archive, in.files);
}

void BM_Qv_Read(benchmark::State& state) {
    quietLog();
    Inputs const& in = inputs(count(state), size(state));
    std::string const out = workDir() + "/qv-x";
    for (auto _ : state) {
        if (qv::fs::readZip(in.archive.c_str(), out.c_str(), {}).size() != count(state))
            state.SkipWithError("readZip failed");
    }
}

void BM_Peer_Read(benchmark::State& state) {
    Inputs const& in = inputs(count(state), size(state));
    std::string const out = workDir() + "/peer-x";
    for (auto _ : state) peerRead(in.archive, out);
}

// One 200 MiB file; 5,000 and 20,000 files of 4 KiB (the second shows the
// growth is linear).
void cases(benchmark::internal::Benchmark* b) {
    // The pairs are file count and file size, which count() and size() read back as range(0) and
    // range(1). 200 << 20 is 209,715,200 bytes.
    b->Args({1, 200 << 20})->Args({5000, 4096})->Args({20000, 4096});
    // Wall-clock time counts waiting on the disk and work done on other threads, which the main
    // thread's CPU time would miss.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
}

BENCHMARK(BM_Qv_Write)->Apply(cases);
BENCHMARK(BM_Peer_Write)->Apply(cases);
BENCHMARK(BM_Qv_Read)->Apply(cases);
BENCHMARK(BM_Peer_Read)->Apply(cases);

} // namespace
