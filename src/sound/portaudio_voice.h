#pragma once
#include <memory>

#include "sound/voice_parts.h"

namespace sound {

// The sound voice on PortAudio. open() starts a stream that runs, writing silence between
// notes, until close(). Opening takes a while (the library's start-up alone is 50-160 ms), so it
// finishes on a background thread; the first note waits for it, briefly and boundedly. Notes go
// to the audio callback through a lock-free queue, stamped with the player's clock, and are
// placed at the sample that sounds at stamp + one constant delay. Without a usable device every
// call is silent.
class PortAudioVoice final : public StreamVoice {
public:
    PortAudioVoice();
    ~PortAudioVoice() override;

    bool open() override;
    void close() override;
    bool failed() const override;

    struct AudioSide;  // shared with the opening thread and the audio callback

private:
    voice_parts::AudioShared* core() const override;
    std::shared_ptr<AudioSide> m_audio;
};

}  // namespace sound
