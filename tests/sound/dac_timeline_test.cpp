#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "sound/dac_timeline.h"

namespace {

using sound::DacTimeline;

constexpr double kRate = 48000.0;
constexpr std::int64_t kPeriod = 960;  // 20 ms callbacks
constexpr double kStart = 1000.0;      // steady-clock seconds at the first callback

// Feeds callbacks from `fromSample` for `seconds`; `dacOf` gives the reported DAC time of a sample.
std::int64_t feed(DacTimeline& tl, std::int64_t fromSample, double seconds, const std::function<double(std::int64_t)>& dacOf) {
    std::int64_t s = fromSample;
    for (; s < fromSample + static_cast<std::int64_t>(seconds * kRate); s += kPeriod) tl.observe(s, dacOf(s), dacOf(s) - 0.08);
    return s;
}

// How far the mapping puts sample `s` from where it was put at the start of a passage.
double movedMs(const DacTimeline& tl, double before, std::int64_t s) { return (tl.timeAt(static_cast<double>(s)) - before) * 1000.0; }

TEST(DacTimeline, ReportsThatWanderDuringAPassageDoNotMoveItsNotes) {
    // The reports run 300 ppm fast for 30 s while the output keeps to the sample count, as through
    // a sound server whose client rewrites its queue: with notes playing, no sample moves.
    DacTimeline tl(kRate);
    const auto steady = [](std::int64_t s) { return kStart + static_cast<double>(s) / kRate; };
    std::int64_t s = feed(tl, 0, 1.0, steady);
    ASSERT_TRUE(tl.settled());
    const std::int64_t probe = s + static_cast<std::int64_t>(10 * kRate);
    const double before = tl.timeAt(static_cast<double>(probe));
    const std::int64_t passageStart = s;
    const auto wander = [&](std::int64_t x) { return steady(x) - 300e-6 * static_cast<double>(x - passageStart) / kRate; };
    for (double t = 0; t < 30.0; t += 0.5) {
        tl.holdUntil(static_cast<double>(s) + 0.1 * kRate);  // a note every half second
        s = feed(tl, s, 0.5, wander);
        EXPECT_LT(std::abs(movedMs(tl, before, probe)), 0.001) << "at " << t << " s";
    }
    // Without notes, the same wander moves the mapping by a millisecond and more.
    DacTimeline idle(kRate);
    s = feed(idle, 0, 1.0, steady);
    const double idleBefore = idle.timeAt(static_cast<double>(probe));
    feed(idle, s, 30.0, wander);
    EXPECT_GT(std::abs(movedMs(idle, idleBefore, probe)), 0.5);
}

TEST(DacTimeline, FollowsADeviceClockThatRunsFastBetweenPassagesAndResyncsAfterAJump) {
    for (const double ppm : {-50.0, 50.0}) {
        DacTimeline tl(kRate);
        double jump = 0;
        const auto dacOf = [&](std::int64_t s) { return kStart + jump + static_cast<double>(s) / kRate * (1.0 + ppm * 1e-6); };
        std::int64_t s = feed(tl, 0, 600.0, dacOf);
        EXPECT_NEAR(tl.drift(), ppm * 1e-6, 2e-6) << ppm;
        EXPECT_NEAR((tl.timeAt(static_cast<double>(s)) - dacOf(s)) * 1000.0, 0.0, 0.05) << ppm;
        // A stall that lost 100 ms of output: the mapping starts over and is right again.
        jump = 0.1;
        s = feed(tl, s, 2.0, dacOf);
        EXPECT_EQ(tl.resyncs(), 1) << ppm;
        EXPECT_NEAR((tl.timeAt(static_cast<double>(s)) - dacOf(s)) * 1000.0, 0.0, 0.1) << ppm;
    }
}

TEST(DacTimeline, ReportsRightOnlyToAQuantumMoveItsOffsetAndNeverItsRate) {
    // A server that reads a 21 ms quantum at a time: its position sits 5 ms off the sample count and
    // snaps by a quantum's half either way every 4 s, while the output keeps to the steady clock.
    // Steering the rate by it learns a clock rate that is not there, which a passage then holds
    // through its whole length; steering the offset alone follows where the output is.
    const auto reported = [](std::int64_t s) {
        const double t = static_cast<double>(s) / kRate;
        const double snap = static_cast<int>(t / 4.0) % 2 == 0 ? 0.0105 : -0.0105;
        return kStart + t + 0.005 + snap;
    };
    for (const bool steerRate : {true, false}) {
        DacTimeline tl(kRate, 0.06);
        tl.steerRate(steerRate);
        const std::int64_t s = feed(tl, 0, 60.0, reported);
        if (steerRate) {
            EXPECT_GT(std::abs(tl.drift()), 10e-6);
            continue;
        }
        EXPECT_EQ(tl.drift(), 0.0);
        const std::int64_t later = feed(tl, s, 240.0, reported);
        EXPECT_EQ(tl.drift(), 0.0);
        EXPECT_NEAR((tl.timeAt(static_cast<double>(later)) - (kStart + static_cast<double>(later) / kRate + 0.005)) * 1000.0, 0.0, 1.5);
        EXPECT_EQ(tl.resyncs(), 0);
    }
}

}  // namespace
