// Fuzz target: an archive read by readZip and readZsz. The input is either the
// raw archive, or a list of entries that the target assembles with libzip:
// hostile names ("..", backslashes, absolute names, ".zsx" in any case, the
// archive's own name), stored, deflated, bzip2 and encrypted entries, with and
// without the directory flag.
//
// Layout, inside the scratch directory: the archive is A/in.zsa; readZip
// extracts into A/o and readZsz into A. A and A/o each hold a planted link to
// the sibling directory S; A/keep holds known bytes.
//
// Invariants:
// - S stays empty, nothing appears beside A and S, and no new symbolic link
//   appears;
// - every result of readZip lies inside A/o, or is the archive's ".zsx"
//   sibling;
// - the archive is unchanged, and so is A/keep unless readZsz reports an
//   entry that lands on it (an entry may be called "keep");
// - the progress values lie in [0, 1) and rise.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "qv/fs.h"
#include "qv/path.h"

namespace {

std::string const kKeep = "known bytes of keep";

std::string slurp(std::string const& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

void spit(std::string const& path, std::string const& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    FUZZ_CHECK(std::fclose(f) == 0);
}

// Symbolic links below path, and whether anything at all is below it.
void walk(std::string const& path, int& links, int& entries) {
    DIR* d = ::opendir(path.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string const name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string const full = path + "/" + name;
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0) continue;
        ++entries;
        if (S_ISLNK(st.st_mode)) {
            ++links;
        } else if (S_ISDIR(st.st_mode)) {
            walk(full, links, entries);
        }
    }
    ::closedir(d);
}

std::string realOf(std::string const& p) {
    char* r = ::realpath(p.c_str(), nullptr);
    std::string out = r ? r : "";
    std::free(r);
    return out;
}

bool inside(std::string const& path, std::string const& dir) {
    return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

// Builds A/in.zsa from entries: flags byte (method, directory flag, name
// form), name length, name, data length (16 bits), data.
void assemble(fuzz::Cursor& in, std::string const& archive) {
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    FUZZ_CHECK(za != nullptr);
    std::vector<std::string> keep; // sources point into these until zip_close
    keep.reserve(64);
    for (int n = 0; n < 32 && in.size() > 0; ++n) {
        std::uint8_t const flags = in.take<std::uint8_t>();
        std::uint8_t const nameLen = in.take<std::uint8_t>() % 48;
        std::string name;
        for (int i = 0; i < nameLen && in.size(); ++i) name += static_cast<char>(in.take<std::uint8_t>());
        std::uint16_t const dataLen = in.take<std::uint16_t>() % 4096;
        std::string data;
        for (int i = 0; i < dataLen && in.size(); ++i) data += static_cast<char>(in.take<std::uint8_t>());
        switch ((flags >> 4) % 8) {
        case 1: name = "../" + name; break;
        case 2: name = "..\\" + name; break;
        case 3: name = "/" + name; break;
        case 4: {
            static char const* const zsx[] = {".zsx", ".ZSX", ".ZsX", ".zSx"};
            name += zsx[(flags & 8 ? 2 : 0) + name.size() % 2];
            break;
        }
        case 5: name = "in.zsa"; break;
        case 6: name = "res/../../" + name; break;
        case 7: name = "sub\\" + name; break;
        default: break;
        }
        if (name.empty()) name = "e";
        bool const dirFlag = flags & 4;
        if (dirFlag && (flags & 8)) {
            if (name.back() != '/') name += '/';
            (void)zip_dir_add(za, name.c_str(), ZIP_FL_ENC_RAW);
            continue;
        }
        keep.push_back(data);
        zip_source_t* src = zip_source_buffer(za, keep.back().data(), keep.back().size(), 0);
        FUZZ_CHECK(src != nullptr);
        zip_int64_t const idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW);
        if (idx < 0) {
            zip_source_free(src);
            continue;
        }
        auto const i = static_cast<zip_uint64_t>(idx);
        switch (flags % 4) {
        case 0: (void)zip_set_file_compression(za, i, ZIP_CM_STORE, 0); break;
        case 1: (void)zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 1); break;
        case 2: (void)zip_set_file_compression(za, i, ZIP_CM_BZIP2, 1); break;
        default:
            (void)zip_file_set_encryption(za, i, (flags & 8) ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE, "secret");
            break;
        }
        if (dirFlag) (void)zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_DOS, 0x10);
    }
    if (zip_close(za) != 0) zip_discard(za);
}

struct Progress {
    double last = -1;
    void see(double p) {
        FUZZ_CHECK(p >= 0 && p < 1);
        FUZZ_CHECK(p > last);
        last = p;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::quietLog();
    fuzz::Scratch::enter(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    fuzz::Scratch& scratch = fuzz::Scratch::get();
    std::string const root = scratch.dir();
    std::string const A = root + "/A", S = root + "/S", O = A + "/o";
    std::string const archive = A + "/in.zsa", keepPath = A + "/keep";
    FUZZ_CHECK(::mkdir(A.c_str(), 0755) == 0 && ::mkdir(S.c_str(), 0755) == 0 &&
               ::mkdir(O.c_str(), 0755) == 0);
    FUZZ_CHECK(::symlink("../S", (A + "/lnk").c_str()) == 0);
    FUZZ_CHECK(::symlink("../../S", (O + "/lnk").c_str()) == 0);
    spit(keepPath, kKeep);

    fuzz::Cursor in(data, size);
    if (in.take<std::uint8_t>() & 1) {
        assemble(in, archive);
    } else {
        spit(archive, std::string(reinterpret_cast<char const*>(in.data()), in.size()));
    }
    std::string const archiveBytes = slurp(archive);
    std::string const realO = realOf(O);
    std::string const zsx = qv::Path::changeExt(qv::Path::canonical(archive.c_str()), ".zsx").buf();

    Progress zipProgress;
    qv::StringVector const results = qv::fs::readZip(
        archive.c_str(), O.c_str(), [&](qv::fs::ZipProgress const& p) { zipProgress.see(p.progress); });
    for (size_t i = 0; i < results.size(); ++i) {
        std::string const r = results[i].buf();
        std::string const real = realOf(r);
        FUZZ_CHECK(r == zsx || real == zsx || inside(real, realO));
    }
    FUZZ_CHECK(slurp(archive) == archiveBytes);
    FUZZ_CHECK(slurp(keepPath) == kKeep);

    Progress zszProgress;
    std::vector<std::string> named;
    (void)qv::fs::readZsz(archive.c_str(), [&](qv::fs::ZszProgress const& p) {
        zszProgress.see(p.progress);
        named.push_back(realOf(qv::Path::join(qv::String(A.c_str()), p.file).buf()));
    });
    FUZZ_CHECK(slurp(archive) == archiveBytes);
    if (slurp(keepPath) != kKeep) {
        bool keepNamed = false;
        for (std::string const& n : named) keepNamed = keepNamed || n == realOf(keepPath);
        FUZZ_CHECK(keepNamed);
    }

    // Nothing lands beside A and S in the scratch directory.
    int rootEntries = 0, rootLinks = 0;
    walk(root, rootLinks, rootEntries);
    int links = 0, entries = 0;
    walk(A, links, entries);
    FUZZ_CHECK(links == 2);
    int sLinks = 0, sEntries = 0;
    walk(S, sLinks, sEntries);
    FUZZ_CHECK(sEntries == 0);
    FUZZ_CHECK(rootEntries == 2 + entries + sEntries && rootLinks == links);

    scratch.clear();
    return 0;
}
