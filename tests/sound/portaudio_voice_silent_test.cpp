// Without a sound server: the voice is silent, quick and quiet, and the timing runs as usual.
#include <gtest/gtest.h>

#include <cstdlib>

#include "captured_output.h"
#include "sound/portaudio_voice.h"
#include "real_keying_window.h"

namespace {

TEST(PortAudioVoiceWithoutServer, EveryCallIsSilentQuickAndPrintsNothing) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/dittley-test/native");
    CapturedOutput output;
    const double t0 = steadyNow();
    sound::PortAudioVoice voice;
    voice.open();
    RealKeyingWindow w("E", voice);  // a dot, then the closing word space: 585 ms at 20 wpm
    engine::PlayMorse(w);
    const double played = steadyNow() - t0;
    voice.close();
    const double total = steadyNow() - t0;
    const QByteArray printed = output.release();

    EXPECT_TRUE(printed.isEmpty()) << printed.toStdString();
    EXPECT_TRUE(voice.failed() || !voice.ready());
    EXPECT_EQ(w.recorder.notes.size(), 2u);
    // The first note may wait for the opening, boundedly; the rhythm itself is untouched.
    EXPECT_LT(played, 0.585 + sound::PortAudioVoice::kOpenWait.count() / 1000.0 + 0.1);
    EXPECT_GE(platform::Millis(w.steady.now() - w.recorder.notes[0].at), 585u);
    EXPECT_LT(total - played, 1.2);
}

}  // namespace
