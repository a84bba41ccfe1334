// qv-demo: a short tour of the library doing real work. Each section is one
// function that prints what it did and returns whether the results held; add a
// section per capability and list it in kSections.
#include <cstdint>
#include <cstdio>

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
    constexpr int kLimit = 100;
    Vector<unsigned char> composite(kLimit, true, 0);
    Vector<int> primes;
    for (int n = 2; n < kLimit; ++n) {
        if (composite[n]) continue;
        primes.push_back(n);
        for (int m = n * n; m < kLimit; m += n) composite[m] = 1;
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

struct Section {
    char const* title;
    bool (*run)();
};

constexpr Section kSections[] = {
    {"Generic vector", vectors},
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
