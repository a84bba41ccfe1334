// Fuzz target: path text through the parser and every query, unexamined and
// examined, and through the string functions, on pieces cut from the input.
//
// Invariants:
// - normalize gives no backslash and no "//", and is idempotent;
// - join (list and variadic forms) never gives "//";
// - changing the list components() returned changes no later query;
// - examining a path only reads: the scratch directory (a file, a directory, a
//   symbolic-link loop and a dangling link) is the same afterwards.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "qv/path.h"

namespace {

bool hasBadSeparators(qv::String const& s) {
    std::string const t = s.buf();
    return t.find('\\') != std::string::npos || t.find("//") != std::string::npos;
}

// Every query of one path, as text, so two paths can be compared.
std::string describe(qv::Path const& p) {
    std::string d;
    auto add = [&d](qv::String const& s) {
        d += s.buf();
        d += '\x1f';
    };
    add(p.input());
    add(p.normalized());
    add(p.canonical());
    add(p.root());
    add(p.server());
    add(p.share());
    add(p.toPosix());
    add(p.toWin32());
    add(p.dir());
    add(p.file(true));
    add(p.file(false));
    add(p.ext(true));
    add(p.ext(false));
    add(p.stripExt());
    qv::StringVector const c = p.components();
    for (size_t i = 0; i < c.size(); ++i) add(c[i]);
    d += std::to_string(static_cast<int>(p.type()));
    d += p.isEmpty() ? 'E' : 'e';
    d += p.isUnc() ? 'U' : 'u';
    d += p.isRoot() ? 'R' : 'r';
    d += p.hasRoot() ? 'H' : 'h';
    d += p.statOK() ? 'S' : 's';
    d += p.isAbs() ? 'A' : 'a';
    d += p.isRel() ? 'L' : 'l';
    d += p.isDir() ? 'D' : 'd';
    d += p.isFile() ? 'F' : 'f';
    d += p.exists() ? 'X' : 'x';
    d += p.dirExists() ? 'Y' : 'y';
    d += p.hasExt("txt") ? 'T' : 't';
    d += std::to_string(p.size());
    return d;
}

void checkComponentsIndependent(qv::Path const& p) {
    std::string const before = describe(p);
    qv::Path const copy = p;
    qv::StringVector c = p.components();
    c.push_back("injected");
    if (c.size() > 1) c[0] = "changed";
    c.clear();
    FUZZ_CHECK(describe(p) == before);
    FUZZ_CHECK(describe(copy) == before);
}

// What the scratch directory holds, every entry by name, kind and size, and
// what the directory d holds; examinations never change it.
std::string scratchListing() {
    std::string out;
    for (char const* dir : {".", "d"}) {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir)) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "..") names.push_back(e->d_name);
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (std::string const& name : names) {
            struct stat st;
            std::string const p = std::string(dir) + "/" + name;
            out += p;
            out += ::lstat(p.c_str(), &st) == 0
                       ? std::to_string(st.st_mode) + ":" + std::to_string(st.st_size)
                       : "-";
            out += ';';
        }
    }
    return out;
}

void setUpScratch() {
    FILE* f = std::fopen("f", "w");
    FUZZ_CHECK(f != nullptr);
    std::fputs("file", f);
    std::fclose(f);
    FUZZ_CHECK(::mkdir("d", 0755) == 0);
    FUZZ_CHECK(::symlink("loop2", "loop1") == 0);
    FUZZ_CHECK(::symlink("loop1", "loop2") == 0);
    FUZZ_CHECK(::symlink("nowhere", "dangle") == 0);
}

std::vector<std::string> pieces(std::string const& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (out.size() < 8) {
        size_t const bar = text.find('|', start);
        out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::quietLog();
    fuzz::Scratch::enter(argc, argv);
    setUpScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static std::string const listing = scratchListing();
    std::string const text = fuzz::asText(data, size);
    qv::String const s(text.c_str());

    // Unexamined, then examined inside the scratch directory.
    qv::Path const plain(s, false);
    FUZZ_CHECK(!hasBadSeparators(plain.normalized()));
    checkComponentsIndependent(plain);
    qv::Path const examined(s, true);
    checkComponentsIndependent(examined);
    (void)examined.info();
    (void)examined.mtime();
    (void)examined.ctime();
    (void)examined.atime();

    qv::String const n = qv::Path::normalize(s);
    FUZZ_CHECK(!hasBadSeparators(n));
    FUZZ_CHECK(qv::Path::normalize(n) == n);
    (void)qv::Path::canonical(s);
    (void)qv::Path::quote(s, true);
    (void)qv::Path::quote(s, false);
    (void)qv::Path::unquote(s);
    (void)qv::Path::dir(s, false);
    (void)qv::Path::dir(s, true);
    (void)qv::Path::file(s, false, true);
    (void)qv::Path::file(s, true, false);
    (void)qv::Path::ext(s, true);
    (void)qv::Path::stripExt(s);
    (void)qv::Path::isUnc(s);
    (void)qv::Path::isRoot(s);
    (void)qv::Path::hasRoot(s);
    (void)qv::Path::root(s);
    (void)qv::Path::isRel(s);
    (void)qv::Path::isAbs(s);
    (void)qv::Path::isDir(s, true);
    (void)qv::Path::isFile(s, true);
    (void)qv::Path::exists(s);

    std::vector<std::string> const parts = pieces(text);
    qv::StringVector list;
    for (std::string const& p : parts) list.push_back(qv::String(p.c_str()));
    qv::String const joined = qv::Path::join(list);
    FUZZ_CHECK(std::string(joined.buf()).find("//") == std::string::npos);
    if (parts.size() >= 2) {
        qv::String const a(parts[0].c_str());
        char const* b = parts[1].c_str();
        qv::String const j2 = qv::Path::join(a, b);
        FUZZ_CHECK(std::string(j2.buf()).find("//") == std::string::npos);
        FUZZ_CHECK(std::string(qv::Path::join(b, a).buf()).find("//") == std::string::npos);
        (void)qv::Path::changeExt(a, qv::String(b));
    }

    FUZZ_CHECK(scratchListing() == listing);
    return 0;
}
