#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "platform/os_test_support.h"
#include "platform/process_impl.h"
#include "qv/os.h"

namespace os = qv::os;

namespace {

qv::StringVector none() { return qv::StringVector(); }

bool allChildrenEnded() {
    for (qvtest::Child const& c : qvtest::childrenOfThisProcess())
        if (c.state != 'Z') return false;
    return true;
}

TEST(ProcessLinux, NeverTranslated) { EXPECT_FALSE(os::runningOnRosetta()); }

// Each short no-wait child is reaped by the next call: after a series at most
// the most recent is a zombie, and none after one more waited call.
TEST(ProcessLinux, NoWaitChildrenDoNotPileUpAsZombies) {
    ASSERT_TRUE(qvtest::childrenOfThisProcess().empty());
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(os::execV(qv::String("/bin/true"), none(), false, none()), 0);
        // Let it end before the next call, so the next call must reap it.
        ASSERT_TRUE(qvtest::eventually(allChildrenEnded));
        EXPECT_LE(qvtest::zombieCount(), 1u);
    }
    EXPECT_EQ(qvtest::zombieCount(), 1u);
    ASSERT_EQ(os::execV(qv::String("/bin/true"), none(), true, none()), 0);
    EXPECT_EQ(qvtest::zombieCount(), 0u);
    EXPECT_TRUE(qvtest::childrenOfThisProcess().empty());
}

TEST(ProcessLinux, NoWaitReturnsWhileTheChildRuns) {
    qv::StringVector args;
    args.push_back(qv::String("30"));
    ASSERT_EQ(os::execV(qv::String("/bin/sleep"), args, false, none()), 0);
    std::vector<qvtest::Child> const running = qvtest::childrenOfThisProcess();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_NE(running[0].state, 'Z');
    ::kill(running[0].pid, SIGKILL);
    ASSERT_TRUE(qvtest::eventually(allChildrenEnded));
    // The next call reaps it.
    ASSERT_EQ(os::execV(qv::String("/bin/true"), none(), true, none()), 0);
    EXPECT_TRUE(qvtest::childrenOfThisProcess().empty());
}

} // namespace
