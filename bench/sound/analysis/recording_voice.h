#pragma once
// A voice that passes every call on and keeps the notes it was given: the player's element
// timeline, to hold the recording against.
#include <cstdint>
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
    std::vector<StampedNote> notes;  // every note handed over, taken back or not
    struct Withdrawal {
        platform::Millis from;
        double calledAt;
    };
    std::vector<Withdrawal> withdrawals;

    // The notes handed over and not taken back: what the voice was left to sound.
    std::vector<StampedNote> kept() const {
        std::vector<StampedNote> out;
        std::size_t next = 0;  // the first withdrawal after the notes so far
        for (const auto& n : notes) {
            for (; next < withdrawals.size() && withdrawals[next].calledAt < n.calledAt; ++next)
                while (!out.empty() && static_cast<std::int32_t>(out.back().at - withdrawals[next].from) >= 0) out.pop_back();
            out.push_back(n);
        }
        for (; next < withdrawals.size(); ++next)
            while (!out.empty() && static_cast<std::int32_t>(out.back().at - withdrawals[next].from) >= 0) out.pop_back();
        return out;
    }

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
    void withdraw(platform::Millis from) override {
        m_inner.withdraw(from);
        withdrawals.push_back({from, steadyNow()});
    }
    platform::Millis withdrawBy() const override { return m_inner.withdrawBy(); }

private:
    platform::SoundVoice& m_inner;
    double m_hz = 0;
    int m_counts = 0;
};

}  // namespace bench
