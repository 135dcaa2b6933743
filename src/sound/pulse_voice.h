#pragma once
#include <memory>

#include "sound/voice_parts.h"

namespace sound {

// The sound voice on a sound server's own protocol (PulseAudio, or PipeWire's server for it).
// While notes play the stream keeps at least kLowMs of sound queued beyond what the server may
// have taken, and tops it up to kTopUpMs ahead of what it plays (between passages kIdleAheadMs
// of silence, topped up every kIdleRefillMs; all in pulse_voice.cpp), and the player hands notes
// over a lead (kLeadMs, voice_parts.h) early, so a stall of this program of up to that lead goes unheard (the
// queue rides out longer ones, which shift the rest). A note still sounds soon after its stamp
// at the server's read index: the queued sound is silence or tones already placed, and a new
// note rewrites the part of the queue that the server has not taken yet, from the note's rise
// on; one handed over early lands a lead further out, still inside the queue, so it too goes in
// by rewriting. The samples come
// from the same tone synthesizer as everywhere, on the client library's own thread; the UI thread
// only enqueues a note and wakes that thread. A note handed over early and no longer wanted is
// taken back the same way: the queue is rendered again without it. Without a server the voice
// fails at once, and every call is silent. A server that is not there yet (a desktop starting
// this program before its own sound server) or that ran and went away (restarted, crashed) is
// looked for in the background, once a second and as soon as its socket is made; meanwhile every
// call is silent, and once one is there notes sound.
class PulseVoice final : public StreamVoice {
public:
    PulseVoice();
    ~PulseVoice() override;

    bool open() override;
    void close() override;
    bool failed() const override;  // no server is reached yet, or it went away (and is not back yet)

    bool everRan() const;         // a stream ran at some point (so a failure is a loss, not an absence)
    int connectionTries() const;  // connects attempted, the first included

    struct AudioSide;

private:
    voice_parts::AudioShared* core() const override;
    bool gaveUp() const override;  // a lost server may come back: only one never reached gives up
    void noteQueued() override;
    std::unique_ptr<AudioSide> m_audio;
};

}  // namespace sound
