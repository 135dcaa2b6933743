// The sound server goes away in the middle of a playback (run through with_pulse.sh or
// with_pipewire.sh). A test that needs a server starts one again where an earlier test left none.
#include <csignal>

#include "captured_output.h"
#include "sound/pulse_voice.h"
#include "voice_checks.h"

namespace {

TEST(PulseVoice, TheServerStoppedMidPlaybackLeavesThePlayerOnTimeAndResponsive) {
    voice_checks::expectServerLossLeavesPlayerOnTime<sound::PulseVoice>();
}

TEST(PulseVoice, AServerRestartedAtTheSameSocketIsHeardAgainWithoutReopening) {
    voice_checks::expectServerRestartIsHeardAgain<sound::PulseVoice>();
}

TEST(PulseVoice, AServerThatNeverComesBackIsLookedForOnceASecondQuietlyAndCheaply) {
    voice_checks::ensureServer();
    sound::PulseVoice voice;
    voice.open();
    ASSERT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));
    const int pid = voice_checks::serverPid();
    ASSERT_GT(pid, 0);
    CapturedOutput output;
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    const int triesBefore = voice.connectionTries();
    const double cpu0 = voice_checks::cpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    const double cpu = voice_checks::cpuSeconds() - cpu0;
    const int tries = voice.connectionTries() - triesBefore;

    RealKeyingWindow w("E", voice);  // silent, and on time: 585 ms
    const double p0 = steadyNow();
    engine::PlayMorse(w);
    const double played = steadyNow() - p0;
    const double c0 = steadyNow();
    voice.close();
    const double closed = steadyNow() - c0;
    const QByteArray printed = output.release();

    // The loss is said once, not at every try.
    const QStringList lines = CapturedOutput::linesOf(printed);
    ASSERT_EQ(lines.size(), 1) << printed.toStdString();
    EXPECT_TRUE(CapturedOutput::allSound(lines) && lines[0].contains("was lost")) << printed.toStdString();
    EXPECT_GE(tries, 3);  // it does keep looking
    EXPECT_LE(tries, 5);  // at most one try a second
    EXPECT_LT(cpu, 0.05);
    EXPECT_LT(played, 0.585 + 0.1);
    EXPECT_LT(closed, 0.5);
}

}  // namespace
