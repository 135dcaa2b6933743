#pragma once
// A voice that passes every call on and keeps the notes it was given: the player's element
// timeline, to hold the recording against.
#include <vector>

#include "platform/sound_voice.h"
#include "support/steady_now.h"

namespace bench {

struct StampedNote {
    double hz;
    int counts;
    platform::Millis at;  // the player's stamp
    double calledAt;      // steady-clock seconds when startSound was called
};

class RecordingVoice final : public platform::SoundVoice {
public:
    explicit RecordingVoice(platform::SoundVoice& inner) : m_inner(inner) {}
    std::vector<StampedNote> notes;

    bool open() override { return m_inner.open(); }
    void setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) override {
        m_hz = hzFixed16 / 65536.0;
        m_counts = counts;
        m_inner.setVoiceSound(voice, hzFixed16, counts);
    }
    void startSound(platform::Millis at) override {
        const double now = steadyNow();
        m_inner.startSound(at);
        notes.push_back({m_hz, m_counts, at, now});
    }
    void close() override { m_inner.close(); }
    platform::Millis playoutDelay() const override { return m_inner.playoutDelay(); }
    platform::Millis leadTime() const override { return m_inner.leadTime(); }

private:
    platform::SoundVoice& m_inner;
    double m_hz = 0;
    int m_counts = 0;
};

}  // namespace bench
