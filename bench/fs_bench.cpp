// File-system functions beside std::filesystem, each pair in one temporary
// directory (so on one file system): the kind tests on an existing path, a
// listing of 10,000 entries, a missing 5-level tree, and copies over an
// existing destination at 4 KiB and 64 MiB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "qv/fs.h"
#include "qv/path.h"

namespace stdfs = std::filesystem;

namespace {

// Carries the directory from the Setup function to the benchmark body and on to Teardown. The
// bodies build their paths from it, so a benchmark registered without a Setup that calls makeDir
// would use a stale or empty path.
std::string g_dir;

void makeDir(benchmark::State const&) {
    std::string tmpl = (stdfs::temp_directory_path() / "qv-fs-bench-XXXXXX").string();
    // mkdtemp fills in the X characters inside the string's own buffer, so tmpl holds the real
    // name afterwards and must not be const.
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    g_dir = tmpl;
}

void removeDir(benchmark::State const&) {
    // With an error_code, a failed removal is ignored and does not throw out of the teardown.
    std::error_code ec;
    stdfs::remove_all(g_dir, ec);
}

// Writes in blocks of up to 64 KiB: a size of 100,000 becomes one write of 65,536 and one of
// 34,464. A size of 0 skips the loop and leaves an empty file, which the listing setup relies on.
void writeFile(std::string const& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string const block(1 << 16, 'q');
    for (std::size_t left = size; left > 0;) {
        std::size_t const n = left < block.size() ? left : block.size();
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

void withFile(benchmark::State const& s) {
    makeDir(s);
    writeFile(g_dir + "/file.txt", 10);
}

// ---- kind tests

void BM_Qv_IsDir(benchmark::State& state) {
    // The path object is built before the loop, here and in the peers, so converting the string is
    // not part of the timing.
    qv::String const p(g_dir.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(qv::fs::isDir(p));
}
BENCHMARK(BM_Qv_IsDir)->Setup(withFile)->Teardown(removeDir);

void BM_Peer_IsDir(benchmark::State& state) {
    stdfs::path const p(g_dir);
    // The error_code overloads return false on failure where the others would throw.
    std::error_code ec;
    for (auto _ : state) benchmark::DoNotOptimize(stdfs::is_directory(p, ec));
}
BENCHMARK(BM_Peer_IsDir)->Setup(withFile)->Teardown(removeDir);

void BM_Qv_IsFile(benchmark::State& state) {
    qv::String const p((g_dir + "/file.txt").c_str());
    for (auto _ : state) benchmark::DoNotOptimize(qv::fs::isFile(p));
}
BENCHMARK(BM_Qv_IsFile)->Setup(withFile)->Teardown(removeDir);

void BM_Peer_IsFile(benchmark::State& state) {
    stdfs::path const p(g_dir + "/file.txt");
    std::error_code ec;
    for (auto _ : state) benchmark::DoNotOptimize(stdfs::is_regular_file(p, ec));
}
BENCHMARK(BM_Peer_IsFile)->Setup(withFile)->Teardown(removeDir);

void BM_Qv_Exists(benchmark::State& state) {
    qv::String const p((g_dir + "/file.txt").c_str());
    for (auto _ : state) benchmark::DoNotOptimize(qv::fs::exists(p));
}
BENCHMARK(BM_Qv_Exists)->Setup(withFile)->Teardown(removeDir);

void BM_Peer_Exists(benchmark::State& state) {
    stdfs::path const p(g_dir + "/file.txt");
    std::error_code ec;
    for (auto _ : state) benchmark::DoNotOptimize(stdfs::exists(p, ec));
}
BENCHMARK(BM_Peer_Exists)->Setup(withFile)->Teardown(removeDir);

// ---- listings: 10,000 entries, a third of them matching each filter

void withEntries(benchmark::State const& s) {
    makeDir(s);
    char const* const exts[] = {".png", ".jpg", ".txt"};
    // i % 3 cycles through the extensions, giving 3,334 .png, 3,333 .jpg and 3,333 .txt files. A
    // filter on the first two therefore keeps 6,667 of the 10,000.
    for (int i = 0; i < 10000; ++i) writeFile(g_dir + "/e" + std::to_string(i) + exts[i % 3], 0);
}

void BM_Qv_ListFiles(benchmark::State& state) {
    qv::String const d(g_dir.c_str());
    qv::StringVector const exts = {"png", "jpg"};
    for (auto _ : state) benchmark::DoNotOptimize(qv::fs::listFiles(d, exts).size());
    // The rate counts entries scanned, not entries returned, so it must match the number of files
    // withEntries creates.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Qv_ListFiles)->Setup(withEntries)->Teardown(removeDir)->Unit(benchmark::kMillisecond);

void BM_Peer_ListFiles(benchmark::State& state) {
    stdfs::path const d(g_dir);
    for (auto _ : state) {
        std::vector<stdfs::path> out;
        std::error_code ec;
        // increment(ec) replaces ++it, which would throw on an error. On failure the iterator
        // becomes the end iterator and the loop stops.
        for (stdfs::directory_iterator it(d, ec), end; it != end; it.increment(ec)) {
            // The explicit status call follows symbolic links, so a link to a directory is skipped
            // as well. It costs a query to the file system for each entry.
            if (stdfs::is_directory(stdfs::status(it->path(), ec))) continue;
            // extension() keeps the leading dot, so the comparison uses ".png" where listFiles is
            // given "png".
            std::string const ext = it->path().extension().string();
            if (ext == ".png" || ext == ".jpg") out.push_back(it->path());
        }
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Peer_ListFiles)->Setup(withEntries)->Teardown(removeDir)->Unit(benchmark::kMillisecond);

// ---- a missing 5-level tree, removed outside the timing

void BM_Qv_MkDirTree(benchmark::State& state) {
    qv::String const leaf((g_dir + "/a/b/c/d/e").c_str());
    std::error_code ec;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::fs::mkDir(leaf));
        // The tree must be gone before the next pass, or mkDir would find it in place and create
        // nothing. Removing a takes all five levels with it and leaves g_dir itself. The timer is
        // stopped meanwhile, so only the creation counts.
        state.PauseTiming();
        stdfs::remove_all(g_dir + "/a", ec);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Qv_MkDirTree)->Setup(makeDir)->Teardown(removeDir);

void BM_Peer_MkDirTree(benchmark::State& state) {
    stdfs::path const leaf(g_dir + "/a/b/c/d/e");
    std::error_code ec;
    for (auto _ : state) {
        // Returns true only if it created a directory, which holds in each pass because the tree
        // was removed at the end of the one before.
        benchmark::DoNotOptimize(stdfs::create_directories(leaf, ec));
        state.PauseTiming();
        stdfs::remove_all(g_dir + "/a", ec);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Peer_MkDirTree)->Setup(makeDir)->Teardown(removeDir);

// ---- copies over an existing destination

void withSource(benchmark::State const& s) {
    makeDir(s);
    // The size comes from the Arg values given at registration, so a benchmark using this setup
    // must have at least one argument.
    writeFile(g_dir + "/src", static_cast<std::size_t>(s.range(0)));
    // The one-byte destination exists before the first pass, so that pass overwrites a file just
    // like the later ones.
    writeFile(g_dir + "/dst", 1);
}

void BM_Qv_CopyFile(benchmark::State& state) {
    qv::String const src((g_dir + "/src").c_str());
    qv::String const dst((g_dir + "/dst").c_str());
    for (auto _ : state) benchmark::DoNotOptimize(qv::fs::copyFile(src, dst));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The sizes are 4,096 and 67,108,864 bytes. The small one mostly shows the fixed cost of a copy
// and the large one the transfer rate.
BENCHMARK(BM_Qv_CopyFile)->Setup(withSource)->Teardown(removeDir)->Arg(4 << 10)->Arg(64 << 20);

void BM_Peer_CopyFile(benchmark::State& state) {
    stdfs::path const src(g_dir + "/src");
    stdfs::path const dst(g_dir + "/dst");
    std::error_code ec;
    // Without overwrite_existing, copy_file would report an error for the destination that is
    // already there and copy nothing.
    for (auto _ : state)
        benchmark::DoNotOptimize(stdfs::copy_file(src, dst, stdfs::copy_options::overwrite_existing, ec));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Peer_CopyFile)->Setup(withSource)->Teardown(removeDir)->Arg(4 << 10)->Arg(64 << 20);

} // namespace
