// Runs against a private sound server (with_pulse.sh) and listens to its monitor.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "analysis.h"
#include "monitor_recording.h"
#include "platform/portaudio_voice.h"
#include "real_keying_window.h"

namespace {

constexpr double kRate = 48000;

struct Heard {
    std::vector<bench::Tone> tones;
    bench::FrequencyFit frequency;
};

Heard listen(const std::vector<float>& samples) {
    const auto z = bench::analyticSignal(samples);
    const auto env = bench::magnitude(z);
    Heard h;
    h.tones = bench::findTones(env, bench::plateauLevel(env));
    h.frequency = bench::fitFrequency(z, h.tones, kRate);
    return h;
}

struct Take {
    Heard heard;
    std::vector<bench::StampedNote> notes;
};

// Plays `text` as the program does: the voice was opened at load, well before the first play.
// A busy machine can starve the path into the server, which then inserts silence; the stream
// reports that as an underflow. Such a take says nothing about the voice, so it is played again,
// up to three times; a take without an underflow must meet every bound.
Take playAndRecord(const QString& text, double seconds) {
    Take take;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        platform::PortAudioVoice voice;
        voice.open();
        EXPECT_TRUE(voice.waitUntilReady(std::chrono::seconds(5)));
        MonitorRecording recording;
        EXPECT_TRUE(recording.start(seconds));
        RealKeyingWindow w(text, voice);
        engine::PlayMorse(w);
        const auto samples = recording.finish();
        const auto stats = voice.stats();
        voice.close();
        EXPECT_EQ(stats.late, 0u);
        EXPECT_EQ(stats.dropped, 0u);
        take = {listen(samples), w.recorder.notes};
        if (stats.underflows == 0) return take;
        std::cout << "take " << attempt << ": the stream underflowed " << stats.underflows << " times\n";
    }
    ADD_FAILURE() << "every take underflowed: the machine is too busy for this test";
    return take;
}

TEST(PortAudioVoice, PlaysEAsOneToneOfTheRightFrequencyAndLength) {
    const auto [heard, notes] = playAndRecord("E", 2.0);
    ASSERT_EQ(heard.tones.size(), 1u);
    EXPECT_NEAR((heard.tones[0].off - heard.tones[0].on) / kRate * 1000, 39.0, 0.5);
    EXPECT_NEAR(heard.frequency.hz, 667, 0.5);
}

TEST(PortAudioVoice, APassageDecodesBackWithItsElementLengths) {
    const QString text = "CQ DE TEST";
    const auto [heard, notes] = playAndRecord(text, 8.0);
    EXPECT_EQ(bench::decode(heard.tones), text.toStdString());
    EXPECT_NEAR(heard.frequency.hz, 667, 0.5);

    std::vector<bench::StampedNote> tones;
    for (const auto& n : notes)
        if (n.hz != 1) tones.push_back(n);
    ASSERT_EQ(heard.tones.size(), tones.size());
    // Element lengths at half amplitude. (The onsets are not held to the timeline here: a starved
    // server shifts everything after a gap without any tone being touched; the benchmark
    // measures the rhythm on a quiet machine.)
    for (std::size_t k = 0; k < tones.size(); ++k) {
        const double length = (heard.tones[k].off - heard.tones[k].on) / kRate;
        EXPECT_NEAR(length, tones[k].counts * 0.003, 0.002) << "tone " << k;
    }
}

}  // namespace
