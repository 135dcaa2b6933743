#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/sound_voice.h"
#include "platform/voice_parts.h"
#include "platform/voice_stats.h"

namespace platform {

// The sound voice on a sound server's own protocol (PulseAudio, or PipeWire's server for it).
// The stream keeps about 0.1 s of sound queued in the server, and the player hands notes over
// 50 ms early, so a stall of this program of up to 60 ms goes unheard. A note still sounds some
// 25 ms after its stamp: the queued sound is silence or tones already placed, and a new note
// rewrites the part of the queue that the server has not taken yet, from the note's rise on. The samples come from the same tone synthesizer as
// everywhere, on the client library's own thread; the UI thread only enqueues a note and wakes
// that thread. Without a server open() fails at once, and every call is silent. A server that
// ran and went away (restarted, crashed) is looked for again once a second in the background;
// meanwhile every call is silent, and once it is back notes sound again.
class PulseVoice final : public SoundVoice {
public:
    static constexpr std::chrono::milliseconds kOpenWait{1500};

    PulseVoice();
    ~PulseVoice() override;
    PulseVoice(const PulseVoice&) = delete;
    PulseVoice& operator=(const PulseVoice&) = delete;

    bool open() override;
    void setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) override;
    void startSound(Millis at) override;
    void close() override;
    Millis playoutDelay() const override;
    Millis leadTime() const override;

    bool waitUntilReady(std::chrono::milliseconds timeout);  // false if it failed or timed out
    bool ready() const;
    bool failed() const;         // no server could be reached, or it went away (and is not back yet)
    bool everRan() const;        // a stream ran at some point (so a failure is a loss, not an absence)
    double totalDelayMs() const;  // from a note's stamp to its nominal start
    int connectionTries() const;  // connects attempted, the first included
    VoiceStats stats() const;

    struct Engine;

private:
    std::unique_ptr<Engine> m_engine;
    voice_parts::PendingNote m_note;
    bool m_waited = false;
};

}  // namespace platform
