// Eight threads make the first currentLocale() call at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qv/os.h"

namespace {

// Holds eight threads at a counter until the last arrives, then lets them call together. Each
// copies the returned text into its own preallocated slot, so the slots need no lock and are
// compared only after the joins.
TEST(LocaleThreads, FirstCallFromEightThreads) {
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<std::string> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            seen[static_cast<std::size_t>(t)] = qv::os::currentLocale().buf();
        });
    }
    for (std::thread& th : threads) th.join();
    for (std::string const& s : seen) EXPECT_EQ(s, "en");
}

} // namespace
