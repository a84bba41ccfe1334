// The environment read and changed from many threads at once through the
// library, and children started from several threads at once: no torn value,
// no lost child, no crash (run under tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/os_test_support.h"
#include "platform/process_impl.h"
#include "qv/os.h"
#include "qv/string.h"

namespace os = qv::os;

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 400;

std::string str(qv::String const& s) { return std::string(s.buf(), s.len()); }

std::string varName(int t) { return "QV_ENV_THREADS_" + std::to_string(t); }

TEST(EnvThreads, GetSetAndListAtOnce) {
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &bad] {
            qv::String const own(varName(t).c_str());
            qv::String const shared("QV_ENV_THREADS_SHARED");
            for (int r = 0; r < kRounds; ++r) {
                std::string const v = std::to_string(t) + ":" + std::to_string(r);
                if (os::setEnv(own, qv::String(v.c_str()), true) != 0) ++bad;
                if (str(os::getEnv(own)) != v) ++bad;
                // Another thread's writes: any whole value of the form t:r.
                std::string const s = str(os::getEnv(shared));
                if (!s.empty() && s.find(':') == std::string::npos) ++bad;
                os::setEnv(shared, qv::String(v.c_str()), (r & 1) != 0);
                if (r % 16 == 0) {
                    qv::StringVector const all = os::env();
                    for (qv::String const& e : all) {
                        if (!e.contains('=')) ++bad;
                    }
                }
                if (r % 32 == 0) os::unsetEnv(own);
            }
            os::unsetEnv(own);
        });
    }
    for (std::thread& th : threads) th.join();
    os::unsetEnv(qv::String("QV_ENV_THREADS_SHARED"));
    EXPECT_EQ(bad.load(), 0);
}

TEST(EnvThreads, ChildrenFromSeveralThreads) {
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &bad] {
            qv::StringVector args;
            args.push_back(qv::String("-c"));
            args.push_back(qv::String("exit 0"));
            for (int r = 0; r < 10; ++r) {
                bool const wait = ((t + r) & 1) == 0;
                if (os::execV(qv::String("/bin/sh"), args, wait, qv::StringVector()) != 0) ++bad;
            }
            // Environment changes meanwhile reach the children's copies safely.
            os::setEnv(qv::String(varName(t).c_str()), qv::String("x"), true);
        });
    }
    for (std::thread& th : threads) th.join();
    // Every no-wait child is reaped once it has ended.
    EXPECT_TRUE(qvtest::eventually([] {
        qv::impl::reapTrackedChildren();
        return qvtest::childrenOfThisProcess().empty();
    }));
    for (int t = 0; t < 4; ++t) os::unsetEnv(qv::String(varName(t).c_str()));
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
