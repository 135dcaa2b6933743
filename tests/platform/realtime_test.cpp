// A thread's real-time priority, as the server voice's audio thread asks for it.
#include "platform/realtime.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <thread>

namespace {

TEST(Realtime, OnlyTheThreadThatAsksRunsAtTheLowPriorityAndWhatItStartsDoesNot) {
    if (geteuid() != 0) GTEST_SKIP() << "without root the grant depends on the desktop's RealtimeKit";
    bool granted = false;
    int policy = -1, priority = -1, started = -1;
    std::thread audio([&] {
        granted = platform::makeThreadRealtime(4);
        policy = sched_getscheduler(0);
        sched_param p{};
        sched_getparam(0, &p);
        priority = p.sched_priority;
        std::thread([&] { started = sched_getscheduler(0); }).join();
    });
    audio.join();
    EXPECT_TRUE(granted);
    EXPECT_EQ(policy, SCHED_FIFO | SCHED_RESET_ON_FORK);
    EXPECT_EQ(priority, 4);
    EXPECT_EQ(started, SCHED_OTHER);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);  // the asking thread's alone
}

}  // namespace
