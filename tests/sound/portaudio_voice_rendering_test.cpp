// The device voice's sound where it leaves the program: what it hands the device through the
// PortAudio calls, kept by a recording stand-in, is held to the sample (the Windows program's
// voice; under Wine the path beyond it is not sample-exact, and on Linux the same check runs too).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include "analysis.h"
#include "heard.h"
#include "portaudio_stand_in.h"
#include "real_keying_window.h"
#include "sound/portaudio_voice.h"

namespace {

using voice_checks::kRate;

TEST(PortAudioVoiceRendering, APassageIsRenderedToTheSampleAtItsStampsRhythm) {
    sound::PortAudioVoice voice;
    voice.open();
    ASSERT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));
    EXPECT_EQ(portaudio_stand_in::streamsOpened(), 1);
#ifdef _WIN32
    EXPECT_EQ(portaudio_stand_in::openedHostApi(), paWASAPI);  // shared mode, the desktop's mixer
#endif
    const QString text = "CQ DE TEST";
    RealKeyingWindow w(text, voice);
    engine::PlayMorse(w);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the last tone leaves the voice
    const sound::VoiceStats stats = voice.stats();
    voice.close();
    const auto heard = voice_checks::listen(portaudio_stand_in::samples());

    EXPECT_EQ(bench::decode(heard.tones), text.toStdString());
    EXPECT_NEAR(heard.frequency.hz, 667, 0.05);
    EXPECT_EQ(stats.dropped, 0u);
    EXPECT_EQ(stats.underflows, 0u);
    EXPECT_EQ(stats.late, 0u);

    std::vector<bench::StampedNote> tones;
    for (const auto& n : w.recorder.notes)
        if (n.hz != 1) tones.push_back(n);
    ASSERT_EQ(heard.tones.size(), tones.size());
    // Every tone as long as its note, its edges the shaped 2.95 ms, and its onset where its stamp
    // puts it against the first tone's: the stamps are whole milliseconds, 48 samples each.
    double worstLength = 0, worstOnset = 0;
    for (std::size_t k = 0; k < tones.size(); ++k) {
        const auto& t = heard.tones[k];
        const double lengthMs = (t.off - t.on) / kRate * 1000;
        const double onsetMs = (t.on - heard.tones[0].on) / kRate * 1000;
        const double stampMs = static_cast<double>(tones[k].at - tones[0].at);
        worstLength = std::max(worstLength, std::abs(lengthMs - tones[k].counts * 3.0));
        worstOnset = std::max(worstOnset, std::abs(onsetMs - stampMs));
        EXPECT_NEAR(t.rise / kRate * 1000, voice_checks::kEdgeMs, 0.02) << "tone " << k;
        EXPECT_NEAR(t.fall / kRate * 1000, voice_checks::kEdgeMs, 0.02) << "tone " << k;
    }
    EXPECT_LT(worstLength, 1000.0 / kRate) << "a tone's length is off by a sample or more";
    EXPECT_LT(worstOnset, 1000.0 / kRate) << "a tone's onset is off its stamp's rhythm by a sample or more";
    std::cout << tones.size() << " tones, worst length error " << worstLength << " ms, worst onset error "
              << worstOnset << " ms\n";
}

#ifdef _WIN32
// A WASAPI endpoint that cannot be opened (another program holds it exclusively, a broken
// driver) leaves the voice to WinMM, which plays the same.
TEST(PortAudioVoiceRendering, WithoutWasapiTheVoicePlaysThroughWinMM) {
    portaudio_stand_in::refuse(paWASAPI);
    sound::PortAudioVoice voice;
    voice.open();
    ASSERT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));
    EXPECT_EQ(portaudio_stand_in::openedHostApi(), paMME);
    RealKeyingWindow w("E", voice);
    engine::PlayMorse(w);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    voice.close();
    const auto heard = voice_checks::listen(portaudio_stand_in::samples());
    ASSERT_EQ(heard.tones.size(), 1u);
    EXPECT_NEAR((heard.tones[0].off - heard.tones[0].on) / kRate * 1000, 39.0, 0.05);
}
#endif

}  // namespace
