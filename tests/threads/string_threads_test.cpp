// String handles shared, copied and destroyed on many threads at once: the
// reference counts are the only shared state, and bodies never change.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "qv/string.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 20000;

std::vector<std::string> sampleTexts() {
    return {"", "a", "shared body", std::string(200, 'x'), "\xC3\xA9t\xC3\xA9", "frame0042"};
}

TEST(StringThreads, CopiesOfSharedHandlesOnManyThreads) {
    std::vector<std::string> texts = sampleTexts();
    std::vector<qv::String> shared;
    for (auto const& t : texts) shared.emplace_back(t.c_str());

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                size_t i = static_cast<size_t>(t + r) % shared.size();
                qv::String copy = shared[i];             // a reference more
                qv::String joined = copy + qv::String(); // shares the body again
                qv::String other;
                other = joined; // assignment swaps references
                if (other.len() != texts[i].size() || other != shared[i]) ADD_FAILURE() << "text changed";
            } // and all of them are dropped here
        });
    }
    for (auto& th : threads) th.join();
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(std::string(shared[i].buf(), shared[i].len()), texts[i]);
}

// Handles made on one thread and destroyed on another, while their bodies are
// still shared with handles elsewhere.
TEST(StringThreads, HandlesHandedBetweenThreads) {
    std::vector<std::string> texts = sampleTexts();
    std::vector<qv::String> shared;
    for (auto const& t : texts) shared.emplace_back(t.c_str());
    // Every text a consumer may receive; read-only while the threads run.
    std::set<std::string> expected(texts.begin(), texts.end());
    for (auto const& t : texts) expected.insert(t + "!");

    std::mutex m;
    std::condition_variable cv;
    std::deque<qv::String> queue;
    int producersLeft = kThreads / 2;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads / 2; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                size_t i = static_cast<size_t>(t * 7 + r) % shared.size();
                qv::String fresh = r % 3 ? shared[i] : shared[i] + "!"; // shared or new body
                std::lock_guard<std::mutex> lock(m);
                queue.push_back(fresh);
                cv.notify_one();
            }
            std::lock_guard<std::mutex> lock(m);
            --producersLeft;
            cv.notify_all();
        });
    }
    std::atomic<long> consumed{0};
    for (int t = 0; t < kThreads / 2; ++t) {
        threads.emplace_back([&] {
            for (;;) {
                qv::String s;
                {
                    std::unique_lock<std::mutex> lock(m);
                    cv.wait(lock, [&] { return !queue.empty() || producersLeft == 0; });
                    if (queue.empty()) return;
                    s = queue.front();
                    queue.pop_front();
                }
                if (!expected.count(std::string(s.buf(), s.len()))) ADD_FAILURE() << "unexpected text";
                ++consumed;
            } // the last reference to a new body may go here
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(consumed.load(), long(kThreads / 2) * kRounds);
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(std::string(shared[i].buf(), shared[i].len()), texts[i]);
}

} // namespace
