#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/sound_voice.h"
#include "platform/voice_parts.h"
#include "platform/voice_stats.h"

namespace platform {

// The sound voice on PortAudio. open() starts a stream that runs, writing silence between
// notes, until close(). Opening takes a while (the library's start-up alone is 50-160 ms), so it
// finishes on a background thread; the first note waits for it, briefly and boundedly. Notes go
// to the audio callback through a lock-free queue, stamped with the player's clock, and are
// placed at the sample that sounds at stamp + one constant delay. Without a usable device every
// call is silent, and nothing is ever printed.
class PortAudioVoice final : public SoundVoice {
public:
    // How long the first note may wait for a stream that is still opening.
    static constexpr std::chrono::milliseconds kOpenWait{1500};

    PortAudioVoice();
    ~PortAudioVoice() override;
    PortAudioVoice(const PortAudioVoice&) = delete;
    PortAudioVoice& operator=(const PortAudioVoice&) = delete;

    bool open() override;
    void setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) override;
    void startSound(Millis at) override;
    void close() override;
    Millis playoutDelay() const override;
    Millis leadTime() const override;

    // For measurements and tests.
    bool waitUntilReady(std::chrono::milliseconds timeout);  // false if it failed or timed out
    bool ready() const;
    bool failed() const;
    double totalDelayMs() const;  // from a note's stamp to its nominal start at the DAC
    VoiceStats stats() const;

    struct Engine;  // shared with the opening thread and the audio callback

private:
    std::shared_ptr<Engine> m_engine;
    voice_parts::PendingNote m_note;
    bool m_waited = false;  // the first note waited for the opening already
};

}  // namespace platform
