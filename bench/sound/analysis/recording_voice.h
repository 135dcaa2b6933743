#pragma once
// A voice that passes every call on and keeps the notes it was given: the player's element
// timeline, to hold the recording against.
#include <cstdint>
#include <vector>

#include "sound/sound_voice.h"
#include "support/steady_now.h"

namespace bench {

struct StampedNote {
    double hz;
    int counts;
    platform::Millis at;  // the player's stamp
    double calledAt;      // steady-clock seconds when startSound was called
};

class RecordingVoice final : public sound::SoundVoice {
public:
    explicit RecordingVoice(sound::SoundVoice& inner) : m_inner(inner) {}
    std::vector<StampedNote> notes;  // every note handed over, taken back or not
    struct Withdrawal {
        platform::Millis from;
        double calledAt;
    };
    std::vector<Withdrawal> withdrawals;

    std::vector<StampedNote> kept;  // the notes handed over and not taken back: what was left to sound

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
        kept.push_back(notes.back());
    }
    void close() override { m_inner.close(); }
    platform::Millis playoutDelay() const override { return m_inner.playoutDelay(); }
    platform::Millis leadTime() const override { return m_inner.leadTime(); }
    void withdraw(platform::Millis from) override {
        m_inner.withdraw(from);
        withdrawals.push_back({from, steadyNow()});
        while (!kept.empty() && static_cast<std::int32_t>(kept.back().at - from) >= 0) kept.pop_back();
    }
    platform::Millis withdrawBy() const override { return m_inner.withdrawBy(); }

private:
    sound::SoundVoice& m_inner;
    double m_hz = 0;
    int m_counts = 0;
};

}  // namespace bench
