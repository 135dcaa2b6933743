#pragma once
// Fakes of the platform interfaces: a clock that jumps to each deadline instead of sleeping,
// and a voice that records what it was asked to sound.
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/clock.h"
#include "sound/sound_voice.h"

namespace fakes {

class FakeClock final : public platform::Clock {
public:
    platform::Millis t = 0;
    platform::Millis now() override { return t; }
    void idle(platform::Millis remaining) override { t += remaining; }
};

struct Note {
    int hz;
    int counts;
    platform::Millis at;
    friend bool operator==(const Note&, const Note&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Note& n) {
        return os << "{" << n.hz << " Hz, " << n.counts << " counts, at " << n.at << "}";
    }
};
using Notes = std::vector<Note>;

class FakeVoice final : public sound::SoundVoice {
public:
    bool opened = false;
    int closes = 0;
    platform::Millis delay = 0;
    platform::Millis lead = 0;
    Notes notes;
    // The clock's reading at each startSound, when a clock was given.
    platform::Clock* clock = nullptr;
    std::vector<platform::Millis> handedAt;

    bool open() override { return opened = true; }
    void setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) override {
        m_voice = voice;
        m_hz = static_cast<int>(hzFixed16 >> 16);
        m_lowBits = hzFixed16 & 0xFFFFu;
        m_counts = counts;
    }
    void startSound(platform::Millis at) override {
        // Only voice 1 with a whole-hertz frequency is ever meant to be queued.
        if (m_voice == 1 && m_lowBits == 0) notes.push_back({m_hz, m_counts, at});
        else notes.push_back({-1, -1, at});
        if (clock != nullptr) handedAt.push_back(clock->now());
    }
    void close() override { ++closes; }
    platform::Millis playoutDelay() const override { return delay; }
    platform::Millis leadTime() const override { return lead; }
    // Takes the notes back out of `notes` (and their hand-over times out of `handedAt`): `notes`
    // is what sounds. Each call is kept, with the clock's reading.
    void withdraw(platform::Millis from) override {
        std::size_t k = 0;
        while (k < notes.size() && static_cast<std::int32_t>(notes[k].at - from) < 0) ++k;
        notes.resize(k);
        if (handedAt.size() > k) handedAt.resize(k);
        withdrawals.push_back({from, clock != nullptr ? clock->now() : 0});
    }
    platform::Millis withdrawBy() const override { return takeBackBy ? *takeBackBy : lead; }
    std::optional<platform::Millis> takeBackBy;  // unset: like a voice that cannot take notes back
    struct Withdrawal {
        platform::Millis from, calledAt;
    };
    std::vector<Withdrawal> withdrawals;

private:
    int m_voice = 0;
    int m_hz = 0;
    std::uint32_t m_lowBits = 0;
    int m_counts = 0;
};

}  // namespace fakes
