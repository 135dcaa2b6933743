// The sound server goes away in the middle of a playback (run through with_pulse.sh).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "platform/portaudio_voice.h"
#include "real_keying_window.h"

namespace {

TEST(PortAudioVoice, TheServerStoppedMidPlaybackLeavesThePlayerOnTimeAndResponsive) {
    const char* pid = std::getenv("DITTLEY_PULSE_PID");
    ASSERT_NE(pid, nullptr) << "run through with_pulse.sh";
    platform::PortAudioVoice voice;
    voice.open();
    ASSERT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));

    RealKeyingWindow w("EEEEEEEEEE", voice);  // 10 x (78 + 117) ms, then the word space 273 + 117
    double lastYield = 0, longestBetweenYields = 0;
    bool killed = false;
    w.everyYield([&] {
        const double now = steadyNow();
        if (lastYield > 0) longestBetweenYields = std::max(longestBetweenYields, now - lastYield);
        lastYield = now;
        if (w.yields == 9) killed = ::kill(std::atoi(pid), SIGKILL) == 0;  // after the third E's dot
    });
    const double start = steadyNow();
    engine::PlayMorse(w);
    const double played = steadyNow() - start;
    voice.close();
    const double closed = steadyNow() - start - played;

    EXPECT_TRUE(killed);
    EXPECT_EQ(w.recorder.notes.size(), 11u);
    EXPECT_GE(played, 2.340 - 0.001);  // the clock counts whole milliseconds
    EXPECT_LT(played, 2.340 + 0.15);
    EXPECT_LT(longestBetweenYields, 0.390 + 0.1);  // the longest stretch without a yield: rest + letter wait
    EXPECT_LT(closed, 1.2);
}

}  // namespace
