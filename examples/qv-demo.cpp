// qv-demo: a short tour of the library doing real work. Each section is one
// function that prints what it did and returns whether the results held; add a
// section per capability and list it in kSections.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <unistd.h>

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
    std::printf("  parsed and formatted: %s, %s\n", text.buf(), qv::String::formatMilliSeconds(61001, false).buf());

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
    qv::ds::Vector<unsigned char> const back = qv::decompress(qv::String(packed.buf()), err, pixels.size() * 4);
    bool const same = back.size() == pixels.size() * 4 && std::memcmp(back.data(), pixels.data(), back.size()) == 0;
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

struct Section {
    char const* title;
    bool (*run)();
};

constexpr Section kSections[] = {
    {"Generic vector", vectors},
    {"Strings", strings},
    {"Typed buffers and compression", buffers},
    {"Log", logging},
    {"Files", files},
    {"Environment and processes", processes},
    {"Language and processor", languageAndProcessor},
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
