#pragma once
// The fake main window, but with the real clock and a real voice behind a recorder of notes.
#include "engine/play_morse.h"
#include "platform/clock.h"
#include "recording_voice.h"
#include "support/fake_keying_window.h"
#include "support/steady_now.h"

class RealKeyingWindow : public fakes::FakeKeyingWindow {
public:
    RealKeyingWindow(const QString& text, sound::SoundVoice& voice, int dotLength = 13, int hz = 667)
        : FakeKeyingWindow(text), recorder(voice) {
        values.timing = engine::Timing::fromDotLength(static_cast<std::int16_t>(dotLength));
        values.ToneFrequency = hz;
    }
    platform::SteadyClock steady;
    bench::RecordingVoice recorder;
    platform::Clock& clock() override { return steady; }
    sound::SoundVoice& voice() override { return recorder; }
};
