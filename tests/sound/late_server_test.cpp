// The sound server comes up only after the voice opened, as when a desktop starts the program
// before its session's sound server (run through with_pulse.sh --later or with_pipewire.sh
// --later, which leave the server to the test). Each test starts it, and stops it again.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "captured_output.h"
#include "sound/pulse_voice.h"
#include "sound/system_voice.h"
#include "voice_checks.h"

namespace {

// Starts the server; returns when its clients can reach it (steady seconds).
double startServer() {
    const char* start = std::getenv("DITTLEY_SOUND_RESTART");
    EXPECT_NE(start, nullptr) << "run through with_pulse.sh --later or with_pipewire.sh --later";
    if (start == nullptr) return 0;
    EXPECT_EQ(std::system(start), 0);
    return steadyNow();
}

void stopServer() {
    const int pid = voice_checks::serverPid();
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0) return;
    for (int k = 0; k < 100 && ::kill(pid, 0) == 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGKILL);
}

void sleepUntil(double steady) {
    const double wait = steady - steadyNow();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// Plays "E" while the monitor is recorded: what was heard.
voice_checks::Heard playE(sound::SoundVoice& voice) {
    MonitorRecording recording;
    EXPECT_TRUE(recording.start(2.0));
    RealKeyingWindow w("E", voice);
    engine::PlayMorse(w);
    return voice_checks::listen(recording.finish());
}

void expectOneDot(const voice_checks::Heard& heard) {
    ASSERT_EQ(heard.tones.size(), 1u);
    EXPECT_NEAR((heard.tones[0].off - heard.tones[0].on) / voice_checks::kRate * 1000, 39.0, 0.5);
    EXPECT_NEAR(heard.tones[0].rise / voice_checks::kRate * 1000, voice_checks::kEdgeMs, 0.5);
}

TEST(LateServer, TheServerVoiceKeepsLookingQuietlyAndIsHeardTwoSecondsAfterTheServerCameUp) {
    CapturedOutput output;
    sound::PulseVoice voice;
    voice.open();
    EXPECT_FALSE(voice.waitUntilReady(std::chrono::seconds(1)));
    EXPECT_TRUE(voice.failed());
    RealKeyingWindow silent("E", voice);  // silent, and on time: 585 ms
    const double p0 = steadyNow();
    engine::PlayMorse(silent);
    const double played = steadyNow() - p0;
    const int triesBefore = voice.connectionTries();
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const int tries = voice.connectionTries() - triesBefore;
    const QByteArray printed = output.release();

    const double up = startServer();
    sleepUntil(up + 2.0);
    const auto heard = playE(voice);
    EXPECT_TRUE(voice.everRan());
    voice.close();
    stopServer();

    // The absence is said once, not at every try.
    const QStringList lines = CapturedOutput::linesOf(printed);
    ASSERT_EQ(lines.size(), 1) << printed.toStdString();
    EXPECT_TRUE(CapturedOutput::allSound(lines) && lines[0].contains("no sound server")) << printed.toStdString();
    EXPECT_LT(played, 0.585 + 0.1);
    EXPECT_GE(tries, 2);  // it does keep looking
    EXPECT_LE(tries, 4);  // at most one try a second
    expectOneDot(heard);
}

// No server at the start: the voice goes to the device, and where there is none either (no sound
// card, and the device's default leads to the absent server) the user is told once. Once a
// server comes up the voice moves to it between passages.
TEST(LateServer, TheProgramsVoiceTellsOnceThatNothingIsHeardThenMovesToTheServerWhenItComesUp) {
    bool device = false;
    {
        sound::PortAudioVoice probe;
        probe.open();
        device = probe.waitUntilReady(std::chrono::seconds(3));
    }
    int told = 0;
    sound::SystemVoice voice([&told] { ++told; });
    voice.open();
    for (int k = 0; k < 2; ++k) {  // two passages, both silent
        RealKeyingWindow w("EE", voice);
        const double p0 = steadyNow();
        engine::PlayMorse(w);
        const double played = steadyNow() - p0;
        EXPECT_FALSE(voice.usesServer());
        // 2 x 195 ms and the word space; the first note may wait for the device, boundedly.
        EXPECT_LT(played, 0.780 + (k == 0 ? sound::PortAudioVoice::kOpenWait.count() / 1000.0 : 0) + 0.1);
    }
    EXPECT_EQ(told, device ? 0 : 1) << (device ? "a device is there" : "no device is there");

    const double up = startServer();
    sleepUntil(std::max(up + 2.0, steadyNow() + sound::SystemVoice::kPassageGapSeconds));
    const auto heard = playE(voice);
    EXPECT_TRUE(voice.usesServer());
    voice.close();
    stopServer();
    EXPECT_EQ(told, device ? 0 : 1);
    expectOneDot(heard);
}

}  // namespace
