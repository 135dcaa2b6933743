// The program's voice picks the sound server when one runs and the device when none does
// (run through with_pulse.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "captured_output.h"
#include "sound/system_voice.h"
#include "voice_checks.h"

namespace {

TEST(SystemVoice, WithAServerItPlaysThroughTheServersOwnProtocol) {
    const double opened = steadyNow();
    sound::SystemVoice voice;
    voice.open();
    // The first note may wait out the stream's start, and a stream that starts later still plays
    // it late: the recording spans both, so that it tells a silent voice from a slow start.
    const double seconds = sound::PulseVoice::kOpenWait.count() / 1000.0 + 2.0;
    MonitorRecording recording;
    ASSERT_TRUE(recording.start(seconds));
    const double recorded = steadyNow();
    RealKeyingWindow w("E", voice);
    engine::PlayMorse(w);  // the first note waits for the stream, as at the program's first play
    const double played = steadyNow();
    const std::vector<float> samples = recording.finish();
    const auto heard = voice_checks::listen(samples);
    EXPECT_TRUE(voice.usesServer());
    voice.close();
    ASSERT_EQ(heard.tones.size(), 1u) << "recording began " << recorded - opened << " s after the voice opened, held "
                                      << samples.size() / voice_checks::kRate << " s; the play took "
                                      << played - recorded << " s; first tone at "
                                      << (heard.tones.empty() ? -1.0 : heard.tones[0].on / voice_checks::kRate) << " s";
    EXPECT_NEAR((heard.tones[0].off - heard.tones[0].on) / voice_checks::kRate * 1000, 39.0, 0.5);
    std::cout << "first tone " << heard.tones[0].on / voice_checks::kRate << " s into the recording, which began "
              << recorded - opened << " s after the voice opened\n";
}

TEST(SystemVoice, WithoutAServerItGoesToTheDeviceAndStaysQuietAndOnTime) {
    setenv("PULSE_SERVER", "unix:/nonexistent/dittley-test/native", 1);
    CapturedOutput output;
    sound::SystemVoice voice;
    voice.open();
    RealKeyingWindow w("E", voice);  // a dot, then the closing word space: 585 ms at 20 wpm
    const double t0 = steadyNow();
    engine::PlayMorse(w);
    const double played = steadyNow() - t0;
    const bool server = voice.usesServer();
    voice.close();
    const QByteArray printed = output.release();

    EXPECT_FALSE(server);
    // The server's absence, and the device's failure if it fails too: one line each, nothing of
    // the sound libraries.
    const QStringList lines = CapturedOutput::linesOf(printed);
    EXPECT_TRUE(CapturedOutput::allSound(lines)) << printed.toStdString();
    ASSERT_GE(lines.size(), 1) << printed.toStdString();
    EXPECT_LE(lines.size(), 2) << printed.toStdString();
    EXPECT_TRUE(lines.filter("no sound server").size() == 1) << printed.toStdString();
    EXPECT_EQ(w.recorder.notes.size(), 2u);
    // The first note may wait for the device to open, boundedly; the rhythm itself is untouched.
    EXPECT_LT(played, 0.585 + sound::PortAudioVoice::kOpenWait.count() / 1000.0 + 0.1);
    EXPECT_GE(platform::Millis(w.steady.now() - w.recorder.notes[0].at), 585u);
}

}  // namespace
