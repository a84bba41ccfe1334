/*
 * Times common string operations (construction, copy, equality, ordering, split, replace and join)
 * on qv::String and qv::StringVector beside std::string loops that do the same work. The short
 * cases use a fixed text of 100 letters, and the long ones a generated text of about 1 MiB, from
 * which the pieces for joining are also cut. These texts are static and built on first use, before
 * the timed loops begin. Results are passed to DoNotOptimize so that the compiler cannot drop the
 * work.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "qv/string.h"
#include "qv/string_vector.h"

namespace {

// 100 printable bytes; the two copies are distinct allocations with equal text.
std::string const& text100() {
    static std::string const s = [] {
        std::string t;
        // 7 and 26 share no factor, so the steps run through the whole alphabet before repeating:
        // a, h, o, v, c and so on.
        for (int i = 0; i < 100; ++i) t.push_back(static_cast<char>('a' + (i * 7) % 26));
        return t;
    }();
    return s;
}

// About 1 MiB of words of 1 to 24 letters separated by ';'.
std::string const& text1MiB() {
    static std::string const s = [] {
        std::string t;
        unsigned x = 12345;
        // The size is tested only between words, so the text ends with a ';' and may run up to 24
        // bytes past 1 MiB.
        while (t.size() < (1u << 20)) {
            x = x * 1103515245u + 12345u;
            // Every word has at least one letter, so the text holds no empty pieces. The first
            // step makes x 3554416254, and 54236 % 24 = 20 gives a word of 21 letters.
            unsigned n = 1 + (x >> 16) % 24;
            for (unsigned i = 0; i < n; ++i) t.push_back(static_cast<char>('a' + (x >> (i % 16)) % 26));
            t.push_back(';');
        }
        return t;
    }();
    return s;
}

// 40k pieces of 1 to 24 letters.
std::vector<std::string> const& pieces40k() {
    static std::vector<std::string> const v = [] {
        std::vector<std::string> out;
        std::string const& t = text1MiB();
        std::size_t b = 0;
        while (out.size() < 40000) {
            // The result needs no test for npos: even if every word had 24 letters, 1 MiB would
            // hold 41943 of them, more than the 40000 taken.
            std::size_t k = t.find(';', b);
            out.push_back(t.substr(b, k - b));
            b = k + 1;
        }
        return out;
    }();
    return v;
}

void BM_Qv_Construct100(benchmark::State& state) {
    char const* p = text100().c_str();
    for (auto _ : state) {
        qv::String s(p);
        benchmark::DoNotOptimize(s.buf());
    }
}
BENCHMARK(BM_Qv_Construct100);

void BM_Peer_Construct100(benchmark::State& state) {
    char const* p = text100().c_str();
    for (auto _ : state) {
        std::string s(p);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Peer_Construct100);

void BM_Qv_Copy100(benchmark::State& state) {
    qv::String const src(text100().c_str());
    for (auto _ : state) {
        qv::String s(src);
        benchmark::DoNotOptimize(&s);
    }
}
BENCHMARK(BM_Qv_Copy100);

void BM_Peer_Copy100(benchmark::State& state) {
    std::string const src = text100();
    for (auto _ : state) {
        std::string s(src);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Peer_Copy100);

void BM_Qv_Equal100(benchmark::State& state) {
    qv::String a(text100().c_str()), b(text100().c_str());
    for (auto _ : state) {
        // Makes the compiler assume the operands may have changed, so it cannot compute the
        // comparison once and move it out of the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        bool eq = a == b;
        benchmark::DoNotOptimize(eq);
    }
}
BENCHMARK(BM_Qv_Equal100);

void BM_Peer_Equal100(benchmark::State& state) {
    std::string a = text100(), b = text100();
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        bool eq = a == b;
        benchmark::DoNotOptimize(eq);
    }
}
BENCHMARK(BM_Peer_Equal100);

void BM_Qv_Compare100(benchmark::State& state) {
    std::string other = text100();
    // Only the last byte differs ('r' becomes 'A'), so the first 99 bytes match and the order is
    // decided at the very end.
    other[99] = 'A';
    qv::String a(text100().c_str()), b(other.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        int c = a.compare(b);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Qv_Compare100);

void BM_Peer_Compare100(benchmark::State& state) {
    std::string other = text100();
    other[99] = 'A';
    std::string const a = text100(), b = other;
    // The views point into a and b, which must therefore outlive the loop.
    std::string_view va(a), vb(b);
    for (auto _ : state) {
        benchmark::DoNotOptimize(va);
        benchmark::DoNotOptimize(vb);
        int c = va.compare(vb);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Peer_Compare100);

void BM_Qv_Split1MiB(benchmark::State& state) {
    qv::String const s(text1MiB().c_str());
    for (auto _ : state) {
        qv::StringVector v = s.split(';');
        benchmark::DoNotOptimize(v.begin());
    }
}
BENCHMARK(BM_Qv_Split1MiB);

void BM_Peer_Split1MiB(benchmark::State& state) {
    std::string const& s = text1MiB();
    for (auto _ : state) {
        std::vector<std::string> v;
        std::size_t b = 0;
        while (b < s.size()) {
            std::size_t k = s.find(';', b);
            if (k == std::string::npos) k = s.size();
            // Skips empty pieces, and the outer test adds none after a final ';': "ab;c;" gives
            // "ab" and "c", then b equals the size and the loop ends.
            if (k > b) v.emplace_back(s, b, k - b);
            b = k + 1;
        }
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_Peer_Split1MiB);

void BM_Qv_Replace1MiB(benchmark::State& state) {
    qv::String const s(text1MiB().c_str());
    qv::String const from(";"), to(", ");
    for (auto _ : state) {
        qv::String r = s.replace(from, to, true, false);
        benchmark::DoNotOptimize(r.buf());
    }
}
BENCHMARK(BM_Qv_Replace1MiB);

void BM_Peer_Replace1MiB(benchmark::State& state) {
    std::string const& s = text1MiB();
    for (auto _ : state) {
        std::string r;
        std::size_t b = 0;
        for (std::size_t k; (k = s.find(';', b)) != std::string::npos; b = k + 1) {
            r.append(s, b, k - b);
            r.append(", ");
        }
        // Adds what follows the last separator. After a final ';' b equals the size, which append
        // accepts and treats as nothing to add: "ab;c;" becomes "ab, c, ".
        r.append(s, b, std::string::npos);
        benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(BM_Peer_Replace1MiB);

void BM_Qv_Join40k(benchmark::State& state) {
    qv::StringVector v;
    for (std::string const& p : pieces40k()) v.push_back(qv::String(p.c_str()));
    qv::String const sep(",");
    for (auto _ : state) {
        qv::String r = v.join(sep);
        benchmark::DoNotOptimize(r.buf());
    }
}
BENCHMARK(BM_Qv_Join40k);

void BM_Peer_Join40k(benchmark::State& state) {
    std::vector<std::string> const& v = pieces40k();
    for (auto _ : state) {
        std::string r = v[0];
        for (std::size_t i = 1; i < v.size(); ++i) {
            // An empty piece after the first adds neither text nor separator, so "a", "", "b"
            // would join to "a,b". v[0] is read without a test, so the list must not be empty.
            if (v[i].empty()) continue;
            r.append(",");
            r.append(v[i]);
        }
        benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(BM_Peer_Join40k);

} // namespace
