// Floating-point formatting and parsing on many threads at once give the same
// texts and values as on one thread.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "qv/string.h"

namespace {

// Fixes expected results on one thread, then makes many threads repeat the same conversions and
// compare. reference() fills one Row per input number: its texts at 17 digits, in the default form
// and as a float, plus the values parsed back. hammer() shares those rows read-only among eight
// threads and joins them before returning, so the rows outlive their readers. The second test runs
// the same load under another process locale while a watcher polls that locale.
struct Row {
    double x;
    std::string fixed17, plain, single;
    double back;
    float backf;
};

std::vector<Row> reference() {
    std::mt19937_64 rng(12345);
    std::vector<Row> rows;
    for (int i = 0; i < 64; ++i) {
        // Shifting by 11 leaves 53 bits, which a double holds exactly, and the exponent runs from
        // -60 to 19. A draw of 2^52 with exponent -60 gives 2^-8.
        double x = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 80) - 60);
        if (i % 2) x = -x;
        rows.push_back({x, {}, {}, {}, 0, 0});
    }
    for (double x : {0.0, -0.0, 0.1 + 0.2, 1e20, 1.05, 2.5}) rows.push_back({x, {}, {}, {}, 0, 0});
    for (Row& r : rows) {
        qv::String a = qv::String::format(r.x, 17), b = qv::String::format(r.x);
        qv::String c = qv::String::format(static_cast<float>(r.x));
        r.fixed17.assign(a.buf(), a.len());
        r.plain.assign(b.buf(), b.len());
        r.single.assign(c.buf(), c.len());
        EXPECT_TRUE(qv::String::parse(a, r.back));
        EXPECT_TRUE(qv::String::parse(c, r.backf));
    }
    return rows;
}

void hammer(std::vector<Row> const& rows) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&rows, t] {
            for (int round = 0; round < 300; ++round) {
                for (size_t k = 0; k < rows.size(); ++k) {
                    // Thread t starts at row t and wraps, so threads work on different rows at the
                    // same moment: with 70 rows, thread 7 at k = 69 reads row 76 % 70 = 6.
                    Row const& r = rows[(k + static_cast<size_t>(t)) % rows.size()];
                    qv::String a = t % 2 ? qv::String::format(r.x, 17) : qv::String::format(r.x);
                    std::string const& want = t % 2 ? r.fixed17 : r.plain;
                    if (std::string(a.buf(), a.len()) != want)
                        ADD_FAILURE() << "format of " << r.x << ": " << a.buf();
                    double back = 0;
                    float backf = 0;
                    qv::String::parse(qv::String(r.fixed17.c_str()), back);
                    qv::String::parse(qv::String(r.single.c_str()), backf);
                    // Comparing bytes tells -0.0 from 0.0, which == would call equal.
                    if (std::memcmp(&back, &r.back, sizeof back) != 0)
                        ADD_FAILURE() << "parse of " << r.fixed17;
                    if (std::memcmp(&backf, &r.backf, sizeof backf) != 0)
                        ADD_FAILURE() << "parse of " << r.single;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
}

TEST(FloatThreads, FormatAndParseAgreeWithOneThread) { hammer(reference()); }

// Under a process locale with a decimal comma the texts keep their point, and
// no call switches the process locale while others run.
TEST(FloatThreads, ProcessLocaleIsNeitherUsedNorChanged) {
    // The expected texts are built before the locale switch, so a decimal comma leaking in later
    // shows as a mismatch.
    std::vector<Row> const rows = reference();
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no de_DE locale on this machine";
    // Copied, because later setlocale calls may overwrite the returned buffer.
    std::string const german = std::setlocale(LC_NUMERIC, nullptr);
    EXPECT_EQ(std::string(qv::String::format(2.5).buf()), "2.5");
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done)
            if (german != std::setlocale(LC_NUMERIC, nullptr)) ADD_FAILURE() << "process locale switched";
    });
    hammer(rows);
    // Must come before the join, since the watcher loops until it sees the flag.
    done = true;
    watcher.join();
    std::setlocale(LC_ALL, "C");
}

} // namespace
