// Without a sound server the server-protocol voice fails at once, prints nothing, and the
// player's timing runs as usual.
#include <gtest/gtest.h>

#include <cstdlib>

#include "captured_output.h"
#include "sound/pulse_voice.h"
#include "real_keying_window.h"

namespace {

TEST(PulseVoiceWithoutServer, FailsAtOnceAndEveryCallIsSilentQuickAndQuiet) {
    setenv("PULSE_SERVER", "unix:/nonexistent/dittley-test/native", 1);
    CapturedOutput output;
    const double t0 = steadyNow();
    sound::PulseVoice voice;
    voice.open();
    EXPECT_FALSE(voice.waitUntilReady(std::chrono::seconds(2)));
    const double gaveUp = steadyNow() - t0;
    EXPECT_TRUE(voice.failed());
    EXPECT_FALSE(voice.everRan());

    RealKeyingWindow w("E", voice);  // a dot, then the closing word space: 585 ms at 20 wpm
    const double p0 = steadyNow();
    engine::PlayMorse(w);
    const double played = steadyNow() - p0;
    voice.close();
    const QByteArray printed = output.release();

    EXPECT_TRUE(printed.isEmpty()) << printed.toStdString();
    EXPECT_LT(gaveUp, 0.5);
    EXPECT_EQ(w.recorder.notes.size(), 2u);
    EXPECT_LT(played, 0.585 + 0.1);
    EXPECT_GE(platform::Millis(w.steady.now() - w.recorder.notes[0].at), 585u);
}

}  // namespace
