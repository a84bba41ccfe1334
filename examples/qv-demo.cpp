// qv-demo: a short tour of the library doing real work. Each section is one
// function that prints what it did and returns whether the results held; add a
// section per capability and list it in kSections.
#include <cstdint>
#include <cstdio>
#include <cstring>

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

struct Section {
    char const* title;
    bool (*run)();
};

constexpr Section kSections[] = {
    {"Generic vector", vectors},
    {"Strings", strings},
    {"Typed buffers and compression", buffers},
    {"Log", logging},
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
