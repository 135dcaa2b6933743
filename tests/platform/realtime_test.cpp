// A thread's real-time priority, as the server voice's audio thread asks for it.
#include "platform/realtime.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// MMCSS raises the thread it registers; where the service is missing the thread is made
// time-critical. Either way the rest of the process stays as it was.
TEST(Realtime, OnlyTheThreadThatAsksIsRaised) {
    bool granted = false;
    int started = THREAD_PRIORITY_ERROR_RETURN;
    std::thread audio([&] {
        granted = platform::makeThreadRealtime(4);
        std::thread([&] { started = GetThreadPriority(GetCurrentThread()); }).join();
    });
    audio.join();
    EXPECT_TRUE(granted);
    EXPECT_EQ(started, THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}
#else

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
#endif

}  // namespace
