// qv::Path against std::filesystem: parsing a 40-byte path into its parts,
// joining two parts, and examining an existing file on 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "qv/path.h"

namespace {

namespace fs = std::filesystem;

// kBase, a slash and kPart together spell kPath, so the join cases produce the path that the parse
// cases take apart.
char const* const kPath = "/home/user/projects/scene/tex/wood.png";
char const* const kBase = "/home/user/projects/scene";
char const* const kPart = "tex/wood.png";

// An existing file in a fresh temporary directory, removed at exit.
struct Scratch {
    std::string dir;
    std::string file;
    Scratch() {
        // mkdtemp replaces the six X characters in place, which is why it gets the writable data()
        // and why dir is copied only afterwards.
        std::string tmpl = fs::temp_directory_path().string() + "/qv-path-bench-XXXXXX";
        // Without the file the examine cases would time failed lookups, so a setup failure ends
        // the process.
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        dir = tmpl;
        file = dir + "/wood.png";
        std::FILE* f = std::fopen(file.c_str(), "w");
        if (!f) std::abort();
        std::fputs("not really a png", f);
        std::fclose(f);
    }
    ~Scratch() {
        // The error_code overload reports a failed removal without throwing, as an exception
        // leaving a destructor would terminate the program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The first call creates the directory. Initialization of a local static is thread-safe, so the
// eight examine threads share one file, and its destructor runs at normal exit.
Scratch const& scratch() {
    static Scratch const s;
    return s;
}

void BM_Qv_ParseParts(benchmark::State& state) {
    qv::String const s(kPath);
    for (auto _ : state) {
        qv::Path const p(s, false);
        // The three parts are separate strings, as on the peer side, where they are
        // /home/user/projects/scene/tex, wood.png and .png.
        qv::String d = p.dir(), f = p.file(true), e = p.ext(true);
        benchmark::DoNotOptimize(d.buf());
        benchmark::DoNotOptimize(f.buf());
        benchmark::DoNotOptimize(e.buf());
    }
}
BENCHMARK(BM_Qv_ParseParts);

void BM_Peer_ParseParts(benchmark::State& state) {
    std::string const s(kPath);
    for (auto _ : state) {
        fs::path const p(s);
        fs::path d = p.parent_path(), f = p.filename(), e = p.extension();
        benchmark::DoNotOptimize(d.native().data());
        benchmark::DoNotOptimize(f.native().data());
        benchmark::DoNotOptimize(e.native().data());
    }
}
BENCHMARK(BM_Peer_ParseParts);

void BM_Qv_Join(benchmark::State& state) {
    qv::String const a(kBase), b(kPart);
    for (auto _ : state) {
        qv::String j = qv::Path::join(a, b);
        benchmark::DoNotOptimize(j.buf());
    }
}
BENCHMARK(BM_Qv_Join);

void BM_Peer_Join(benchmark::State& state) {
    std::string const a(kBase), b(kPart);
    for (auto _ : state) {
        // The slash operator inserts the separator. Were b absolute, it would replace a, but kPart
        // is relative. native() refers into a temporary path, so its text is copied into j before
        // that path is destroyed.
        std::string j = (fs::path(a) / b).native();
        benchmark::DoNotOptimize(j.data());
    }
}
BENCHMARK(BM_Peer_Join);

void BM_Qv_Examine(benchmark::State& state) {
    qv::String const s(scratch().file.c_str());
    for (auto _ : state) {
        // Constructed inside the loop so that each iteration examines the file again. The second
        // argument is true here and false in the parse case.
        qv::Path const p(s, true);
        benchmark::DoNotOptimize(p.isFile());
    }
}
// With several threads, wall-clock time is the basis for the reported rates.
BENCHMARK(BM_Qv_Examine)->Threads(1)->Threads(8)->UseRealTime();

void BM_Peer_Examine(benchmark::State& state) {
    std::string const s = scratch().file;
    for (auto _ : state) {
        std::error_code ec;
        // The peer needs two calls, one to resolve the path and one to get the file type. Their
        // error_code overloads do not throw, and ec is left unread because the scratch file
        // exists.
        fs::path c = fs::canonical(s, ec);
        fs::file_status st = fs::status(s, ec);
        benchmark::DoNotOptimize(c.native().data());
        benchmark::DoNotOptimize(st);
    }
}
BENCHMARK(BM_Peer_Examine)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
