#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace sound {

// The sound layer keeps time in the clock's milliseconds.
using platform::Clock;
using platform::Millis;

// The one voice the player sets.
constexpr int kPlayerVoice = 1;

// The system's one-voice note interface. One duration count is 3 ms; a 1-hertz note is silence.
struct SoundVoice {
    virtual ~SoundVoice() = default;
    virtual bool open() = 0;                                                  // OpenSound
    virtual void setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) = 0;  // SetVoiceSound
    // StartSound: starts the queued note and returns at once. `at` is the moment on the
    // player's clock at which the note belongs; the voice sounds it that moment plus one
    // constant playout delay, so the rhythm does not depend on when the call was made.
    virtual void startSound(Millis at) = 0;
    virtual void close() = 0;                                                 // CloseSound
    // How late, in ms, a note's `at` may be when startSound is called and still be sounded
    // in time. The player restarts its element timeline when it falls behind by more.
    virtual Millis playoutDelay() const { return 0; }
    // How early, in ms, a note may be handed over before its `at`: the voice holds it until
    // then. A player that keeps this far ahead of its notes rides out a stall of itself that long
    // (plus the playout delay) unheard. 0: the voice wants each note at its moment. A voice that
    // can take notes back (withdrawBy() below this) holds a note handed over earlier still.
    virtual Millis leadTime() const { return 0; }
    // Takes back every note handed over whose stamp is at or after `from` (the stamp of the first
    // one no longer wanted): a note handed over early for a character that a Stop, a Pause or a
    // change then took away. The player asks no later than withdrawBy() before that stamp.
    virtual void withdraw(Millis from) { static_cast<void>(from); }
    // How long before its stamp a note handed over early can still be taken back whole. A voice
    // that cannot take notes back says its whole lead, so the player never needs to.
    virtual Millis withdrawBy() const { return leadTime(); }
};

constexpr double kMillisPerCount = 3.0;

// A note in the units a voice works in, converted once where it enters the voice.
struct Note {
    double hz = 0;
    double seconds = 0;    // its length
    bool audible = false;  // a tone; otherwise a rest, which still takes its place in time
};

inline Note noteOf(std::uint32_t hzFixed16, int counts) {
    Note n;
    n.hz = hzFixed16 / 65536.0;
    n.seconds = counts * kMillisPerCount / 1000.0;
    n.audible = n.hz != 1.0 && n.hz > 0 && counts > 0;
    return n;
}

}  // namespace sound
