// qv-demo: a short tour of the library doing real work. Each section is one
// function that prints what it did and returns whether the results held; add a
// section per capability and list it in kSections.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qv/qv.h"

namespace {

using qv::ds::Vector;

void print(char const* label, Vector<int> const& v) {
    std::printf("  %s (size %llu, capacity %llu):", label, static_cast<unsigned long long>(v.size()),
                static_cast<unsigned long long>(v.capacity()));
    for (int x : v) std::printf(" %d", x);
    std::printf("\n");
}

// The primes below 100 by a sieve in a byte vector, collected by appends.
bool vectors() {
    constexpr std::uint64_t kLimit = 100;
    Vector<unsigned char> composite(kLimit, true, 0);
    Vector<int> primes;
    for (std::uint64_t n = 2; n < kLimit; ++n) {
        if (composite[n]) continue;
        primes.push_back(static_cast<int>(n));
        for (std::uint64_t m = n * n; m < kLimit; m += n) composite[m] = 1;
    }
    print("primes below 100", primes);

    // Appends double a full array; reserve sets the capacity exactly.
    primes.reserve(primes.size());
    print("after reserve(size)", primes);

    Vector<int> twins;
    for (std::uint64_t i = 1; i < primes.size(); ++i)
        if (primes[i] - primes[i - 1] == 2) twins.push_back(primes[i - 1]);
    print("lower twin primes", twins);

    // Removal keeps the order of the rest and the capacity.
    Vector<int> copy = primes;
    std::uint64_t const removed = copy.erase(primes[0]) + copy.erase(primes[1]);
    copy.insert(0, 1);
    print("without 2 and 3, 1 in front", copy);

    bool const ok = primes.size() == 25 && primes[24] == 97 && twins.size() == 8 && primes.capacity() == 25 &&
                    removed == 2 && copy.find(5) == 1 && !copy.contains(2);
    std::printf("  %s\n", ok ? "ok" : "UNEXPECTED RESULT");
    return ok;
}

// Frame names split from one line, trimmed, sorted by their trailing numbers
// and joined; numbers parsed (parsing never trims) and formatted.
bool strings() {
    qv::String const line = "shot_10; shot_9;;shot_100 ;shot_2";
    qv::StringVector names = line.split(';');
    for (std::uint64_t i = 0; i < names.size(); ++i) names.begin()[i] = names[i].trim();
    qv::StringVector const sorted = names.sorted(false, false);
    qv::String const joined = sorted.join(", ");
    std::printf("  natural order: %s\n", joined.buf());

    double pi = 0;
    int count = 0;
    bool const parsed = qv::String::parse("3.14159", pi) && qv::String::parse("42", count);
    qv::String const text = qv::String::format("%d frames, pi ~ ", count) + qv::String::format(pi, 2);
    std::printf("  parsed and formatted: %s, %s\n", text.buf(),
                qv::String::formatMilliSeconds(61001, false).buf());

    bool const ok = parsed && sorted.size() == 4 && joined == "shot_2, shot_9, shot_10, shot_100" &&
                    text == "42 frames, pi ~ 3.14";
    std::printf("  %s\n", ok ? "ok" : "UNEXPECTED RESULT");
    return ok;
}

// Typed vectors viewed as buffers: points rendered as text, colours stored as
// the compressed byte-array text and read back.
bool buffers() {
    qv::ds::Vec3fVector points;
    points << qv::math::VecT<3, float>{0.5f, 1, 2} << qv::math::VecT<3, float>{-1, 0.25f, 3};
    qv::StringIO const pointText(points, false);
    std::printf("  points: %s\n", pointText.buf());

    qv::ds::Rgba8Vector pixels;
    for (int i = 0; i < 256; ++i)
        pixels.push_back(qv::math::RgbaT<unsigned char>{{static_cast<unsigned char>(i), 0, 255, 255}});
    qv::StringIO const packed(pixels, true);
    std::printf("  256 pixels (%llu bytes) as %llu characters of text\n",
                static_cast<unsigned long long>(pixels.size() * 4), packed.len());

    qv::String err;
    qv::ds::Vector<unsigned char> const back =
        qv::decompress(qv::String(packed.buf()), err, pixels.size() * 4);
    bool const same =
        back.size() == pixels.size() * 4 && std::memcmp(back.data(), pixels.data(), back.size()) == 0;
    std::printf("  read back: %s\n", same ? "identical" : err.buf());

    bool const ok = pointText == "0.5 1 2 -1 0.25 3" && same;
    std::printf("  %s\n", ok ? "ok" : "UNEXPECTED RESULT");
    return ok;
}

// The log prints coloured level tags and hands messages to subscribers.
bool logging() {
    qv::logInfo("qv-demo logs through qv::logInfo");
    qv::logWarning("a warning with a number: %d", 7);
    std::printf("  ok\n");
    return true;
}

// A fixed command line parsed with one option of our own: values after ":",
// an absolute path as a plain argument, and the generated help.
bool arguments() {
    qv::Args args(qv::StringVector{"qv-demo", "/home/u/in.png", "--Scale:2", "-o:out.png"});
    args.add("s", "scale", "factor", "Scale the image by this factor.");
    qv::String const usage = args.usage();
    qv::String const scale = args.value("scale", "1");
    std::printf("  usage: %s\n  scale: %s, ok: %s\n", usage.buf(), scale.buf(), args.ok() ? "yes" : "no");
    qv::String const help = args.help("qv-demo", "qv-demo", "0.1", "[file]", "in.png -s:2", "");
    std::printf("%s", help.buf());

    bool const ok = usage == "[-v|-h|-i|-o|-s]" && scale == "2" && args.ok() &&
                    args.value("input", "") == "/home/u/in.png" && args.value("output", "") == "out.png";
    std::printf("  %s\n", ok ? "ok" : "UNEXPECTED RESULT");
    return ok;
}

// Directories and files, all inside a fresh directory under tempDir(): a
// tree made and listed, a copy, a move over an old file, then everything
// removed again.
bool files() {
    qv::String const base =
        qv::Path::join(qv::fs::tempDir(), qv::String::format("qv-demo-%ld", long(::getpid())));
    qv::String const scenes = qv::Path::join(base, "project/scenes");
    bool ok =
        !qv::fs::exists(base) && qv::fs::mkDir(scenes) && qv::fs::mkDir(qv::Path::join(base, "project/tex"));
    qv::String const a = qv::Path::join(scenes, "a.zsa");
    qv::String const b = qv::Path::join(scenes, "b.zsa");
    if (FILE* f = qv::fs::Fopen(a, "wb")) {
        ok = qv::fs::Fwrite("scene a", 1, 7, f) == 7 && ok;
        ok = qv::fs::Fclose(f) == 0 && ok;
    }
    ok = qv::fs::copyFile(a, b) && ok;
    ok = qv::fs::copyFile(a, qv::Path::join(scenes, "notes.txt")) && ok;
    // b.zsa is replaced; the old one waits as b.bak until the move has worked.
    qv::String const fresh = qv::Path::join(scenes, "fresh.tmp");
    ok = qv::fs::copyFile(a, fresh) && qv::fs::moveFile(fresh, b) && ok;

    qv::StringVector const scenesFound = qv::fs::listFiles(scenes, {"zsa"}).sorted(false, false);
    qv::StringVector const dirs = qv::fs::listDirs(qv::Path::join(base, "project")).sorted(false, false);
    for (qv::String const& s : scenesFound)
        std::printf("  scene: %s\n", qv::Path::file(s, false, true).buf());
    for (qv::String const& d : dirs) std::printf("  folder: %s\n", qv::Path::file(d, false, true).buf());
    std::printf("  exeDir: %s\n  tempDir: %s\n", qv::fs::exeDir().buf(), qv::fs::tempDir().buf());
    ok =
        ok && scenesFound.size() == 2 && dirs.size() == 2 && !qv::fs::exists(qv::Path::join(scenes, "b.bak"));

    for (qv::String const& f : qv::fs::listFiles(scenes, {"zsa", "txt"})) ok = qv::fs::rmFile(f) && ok;
    for (char const* d : {"project/scenes", "project/tex", "project", ""})
        ok = qv::fs::rmDir(qv::Path::join(base, d)) && ok;
    ok = ok && !qv::fs::exists(base);
    std::printf("  %s\n", ok ? "ok" : "UNEXPECTED RESULT");
    return ok;
}

// The host name, the processor count, and a child run through execV and
// waited for (it sees only a few of the parent's variables).
bool processes() {
    qv::String const host = qv::os::machineName();
    int const cpus = qv::os::numLogicalProcessors(0);
    std::printf("  host %s, %d logical processors\n", host.buf(), cpus);
    qv::StringVector args;
    args.push_back("-c");
    args.push_back("echo \"  child sees HOME=$HOME, QV_DEMO=${QV_DEMO:-(not passed)}\"");
    qv::os::setEnv("QV_DEMO", "secret", true);
    std::fflush(stdout);
    long long const rc = qv::os::execV("/bin/sh", args, true, qv::StringVector());
    qv::os::unsetEnv("QV_DEMO");
    bool const ok = !host.isEmpty() && cpus > 0 && rc == 0;
    std::printf("  %s\n", ok ? "ok" : "UNEXPECTED RESULT");
    return ok;
}

// A .zsa archive packed from two files and unpacked beside itself: the
// document at the root, the texture under "res/".
bool archives() {
    char tmpl[] = "/tmp/qv-demo-XXXXXX";
    if (!::mkdtemp(tmpl)) return false;
    qv::String const dir = qv::Path::canonical(tmpl);
    qv::String const scene = qv::Path::join(dir, "scene.zsa");
    qv::String const wood = qv::Path::join(dir, "wood.png");
    for (qv::String const& f : {scene, wood}) {
        FILE* out = qv::fs::Fopen(f, "wb");
        if (!out) return false;
        qv::fs::Fwrite(f.buf(), 1, f.len(), out);
        qv::fs::Fclose(out);
    }
    qv::String const archive = qv::Path::join(dir, "packed/demo.zsa");
    qv::fs::mkDir(qv::Path::dir(archive, false));
    bool const written = qv::fs::writeZsz(archive, {scene, wood}, [](qv::fs::ZszProgress const& p) {
        std::printf("  stored %s at %.2f\n", p.file.buf(), p.progress);
    });
    qv::StringVector const out = qv::fs::readZip(archive, "", {});
    for (qv::String const& f : out) std::printf("  extracted %s\n", f.buf() + dir.len() + 1);

    bool const ok = written && out.size() == 2 && out[0] == qv::Path::join(dir, "packed/scene.zsa") &&
                    out[1] == qv::Path::join(dir, "packed/res/wood.png");
    for (char const* f :
         {"packed/res/wood.png", "packed/scene.zsa", "packed/demo.zsa", "scene.zsa", "wood.png"})
        qv::fs::rmFile(qv::Path::join(dir, f));
    for (char const* d : {"packed/res", "packed", ""}) qv::fs::rmDir(qv::Path::join(dir, d));
    std::printf("  %s\n", ok ? "ok" : "UNEXPECTED RESULT");
    return ok;
}

// The user's language picks a localized text; the processor summaries. (The
// dialogs are left out: with a display they wait for a person.)
bool languageAndProcessor() {
    qv::ds::HashMap<qv::String, qv::String> greeting;
    greeting[qv::String("en")] = qv::String("Hello");
    greeting[qv::String("de")] = qv::String("Hallo");
    qv::String const locale = qv::os::currentLocale();
    qv::String const text = qv::os::localizedItem(greeting, qv::String("fr"));
    std::printf("  language %s; for \"fr\" the map gives \"%s\"\n", locale.buf(), text.buf());
    std::printf("  system: %s\n  processor (%s): %s\n", qv::hw::osInfo().buf(), qv::hw::vendorString().buf(),
                qv::hw::hwInfo().buf());
    bool const ok =
        locale == "en" && text == "Hello" && qv::hw::canUseAVX() == (qv::hw::osAVX() && qv::hw::hwAVX());
    std::printf("  %s\n", ok ? "ok" : "UNEXPECTED RESULT");
    return ok;
}

void printParts(qv::Path const& p) {
    std::printf("  %-24s -> normalized \"%s\", dir \"%s\", file \"%s\", ext \"%s\"%s\n", p.input().buf(),
                p.normalized().buf(), p.dir().buf(), p.file(true).buf(), p.ext(false).buf(),
                p.isUnc() ? " (UNC)" : "");
}

// Texts parsed into their parts, then a file and a directory made in a fresh
// temporary directory and examined on disk.
bool paths() {
    qv::Path const unc("//server/share/docs/report.pdf", false);
    qv::Path const dotFile("/home/user/.bashrc", false);
    qv::Path const archive("a.tar.gz", false);
    qv::Path const windows(" scenes\\forest\\tree.obj ", false);
    for (qv::Path const* p : {&unc, &dotFile, &archive, &windows}) printParts(*p);
    bool const parsed = unc.server() == "server" && unc.share() == "share" &&
                        unc.dir() == "//server/share/docs" && dotFile.file(true) == ".bashrc" &&
                        dotFile.ext(false).isEmpty() && archive.ext(true) == ".gz" &&
                        archive.stripExt() == "a.tar" && windows.normalized() == "scenes/forest/tree.obj" &&
                        windows.dir() == "scenes/forest" &&
                        qv::Path::changeExt("scenes/tree.obj", "bak") == "scenes/tree.bak";

    std::string tmpl = "/tmp/qv-demo-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) {
        std::printf("  no temporary directory\n  UNEXPECTED RESULT\n");
        return false;
    }
    qv::String const dir = qv::Path::join(tmpl.c_str(), qv::String("textures"));
    qv::String const file = qv::Path::join(dir, qv::String("wood.png"));
    bool made = ::mkdir(dir.buf(), 0700) == 0;
    if (std::FILE* f = made ? std::fopen(file.buf(), "w") : nullptr) {
        made = std::fputs("not really a png", f) >= 0;
        made = std::fclose(f) == 0 && made;
    } else {
        made = false;
    }
    qv::Path const d(dir, true);
    qv::Path const f(file, true);
    std::printf("  %s: %s, canonical \"%s\"\n", d.input().buf(), d.isDir() ? "directory" : "not a directory",
                d.canonical().buf());
    std::printf("  %s: %s of %lld bytes, in a directory that %s\n", f.input().buf(),
                f.isFile() ? "file" : "not a file", static_cast<long long>(f.size()),
                f.dirExists() ? "exists" : "is missing");
    bool const examined = made && d.isDir() && d.dir() == dir && f.isFile() && f.size() == 16 &&
                          f.file(true) == "wood.png" && f.dirExists() &&
                          !qv::Path::exists(qv::Path::join(dir, "x"));

    ::unlink(file.buf());
    ::rmdir(dir.buf());
    ::rmdir(tmpl.c_str());
    bool const removed = !qv::Path::exists(tmpl.c_str());

    bool const ok = parsed && examined && removed;
    std::printf("  %s\n", ok ? "ok" : "UNEXPECTED RESULT");
    return ok;
}

// The main road: a few MiB of colours (more than the file's 1 MiB buffer)
// written as one compressed block to a binary file, then read back.
bool mainRoad() {
    qv::String const path =
        qv::Path::join(qv::fs::tempDir(), qv::String::format("qv-demo-%ld.qvb", long(::getpid())));
    constexpr std::uint64_t kCount = 1024 * 768;
    qv::ds::Rgba8Vector colours(kCount, false, qv::math::RgbaT<unsigned char>{});
    for (std::uint64_t i = 0; i < kCount; ++i) {
        auto const x = static_cast<unsigned char>(i % 1024 / 4);
        auto const y = static_cast<unsigned char>(i / 1024 / 3);
        colours[i] = qv::math::RgbaT<unsigned char>{{x, y, static_cast<unsigned char>(x ^ y), 255}};
    }

    qv::File out;
    bool ok = out.open(path, qv::File::Mode::Write, qv::File::Format::Binary);
    ok = out.write(colours, true) && ok;
    ok = out.close() && ok;

    // The header: ".1." U "." D "." with 8-byte little-endian lengths.
    qv::File in;
    ok = in.open(path, qv::File::Mode::Read, qv::File::Format::Binary) && ok;
    qv::ds::Vector<unsigned char> header(21, true, 0);
    ok = in.read(header, qv::Compression::None) && ok;
    qv::Compression method = qv::Compression::None;
    unsigned long long d = 0, u = 0;
    unsigned char* data = nullptr;
    ok = qv::File::decodeRawFileBlock(header.data(), method, d, u, data) && ok;
    std::uint64_t const size = in.len();
    std::printf("  %llu colours, U = %llu bytes, D = %llu bytes, file %llu bytes (21 + D)\n",
                static_cast<unsigned long long>(kCount), u, d, static_cast<unsigned long long>(size));
    std::printf("  header:");
    for (unsigned char c : header) std::printf(" %02x", c);
    std::printf("\n  ratio %.1f:1\n", d ? static_cast<double>(u) / static_cast<double>(d) : 0.0);

    qv::ds::Rgba8Vector back(kCount, true, qv::math::RgbaT<unsigned char>{});
    qv::BufRef view = back;
    in.seek(0);
    in >> view;
    bool const same = std::memcmp(back.data(), colours.data(), kCount * 4) == 0;
    std::printf("  read back: %s, ok() %s, eof() %s\n", same ? "every colour" : "DIFFERENT",
                in.ok() ? "true" : "false", in.eof() ? "true" : "false");
    ok = ok && same && in.ok() && in.eof() && size == 21 + d && u == kCount * 4;
    ok = in.close() && ok;
    ok = qv::fs::rmFile(path) && ok;
    std::printf("  %s\n", ok ? "ok" : "UNEXPECTED RESULT");
    return ok;
}

struct Section {
    char const* title;
    bool (*run)();
};

constexpr Section kSections[] = {
    {"Generic vector", vectors},
    {"Strings", strings},
    {"Typed buffers and compression", buffers},
    {"Log", logging},
    {"Command-line arguments", arguments},
    {"Files", files},
    {"Environment and processes", processes},
    {"Zip and zsa archives", archives},
    {"Language and processor", languageAndProcessor},
    {"Paths", paths},
    {"Main road: colours to a compressed binary file and back", mainRoad},
};

} // namespace

int main() {
    int failed = 0;
    for (Section const& section : kSections) {
        std::printf("== %s\n", section.title);
        if (!section.run()) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
