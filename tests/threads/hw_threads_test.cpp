// Eight threads make the first processor query at once: one record, the same
// answers everywhere.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qv/hw.h"

namespace {

// Holds what one thread saw, so that answers can be compared after the threads end. The threads
// wait for each other at a counter, make their first query, then fill their own element of a
// vector sized beforehand; no lock is needed because no two share an element and the main thread
// reads only after joining.
struct Seen {
    qv::hw::impl::Info const* record = nullptr;
    std::string vendor, os, hw;
    bool avx = false;
};

TEST(HwThreads, FirstQueryFromEightThreads) {
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<Seen> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            Seen& s = seen[static_cast<std::size_t>(t)];
            // Different first queries, all building the same record.
            if (t % 3 == 0) s.avx = qv::hw::canUseAVX();
            // The remainder picks the opening query: threads 1, 4 and 7 start here, 2 and 5 with
            // the vendor, 0, 3 and 6 with AVX.
            if (t % 3 == 1) s.os = qv::hw::osInfo().buf();
            if (t % 3 == 2) s.vendor = qv::hw::vendorString().buf();
            s.record = &qv::hw::impl::info();
            s.vendor = qv::hw::vendorString().buf();
            s.os = qv::hw::osInfo().buf();
            s.hw = qv::hw::hwInfo().buf();
            s.avx = qv::hw::canUseAVX();
        });
    }
    for (std::thread& th : threads) th.join();
    for (Seen const& s : seen) {
        // Comparing addresses, not contents, catches a second record that happens to hold equal
        // values.
        EXPECT_EQ(s.record, seen[0].record);
        EXPECT_EQ(s.vendor, seen[0].vendor);
        EXPECT_EQ(s.os, seen[0].os);
        EXPECT_EQ(s.hw, seen[0].hw);
        EXPECT_EQ(s.avx, seen[0].avx);
    }
}

} // namespace
