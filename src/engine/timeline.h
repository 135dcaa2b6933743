#pragma once
#include <functional>
#include <optional>

#include "engine/keying_window.h"
#include "platform/clock.h"

namespace engine {

// The running element timeline of one playback. Each element starts where the previous wait
// ended, so the time spent in the yields between elements does not stretch the rhythm. The player
// runs the voice's lead ahead of its notes: a wait ends that much before the next note is due, and
// the note is handed over then, stamped with its own moment. So a hold-up of the player of up to
// lead + slack moves nothing; after a longer one (a pause, a modal window) the timeline restarts
// at the clock. The player yields that lead early too, and decides each character then. Between
// handing a note over and its moment it watches for what a handler may change meanwhile (Stop,
// Pause, the text, the tone or the speed for a character's first note; the speed for a later one)
// and takes the note back if anything did, as long as the voice can still take it back whole.
// The printing waits for the character's own moment, so that the display keeps in step with the
// sound.
//
// Playbacks nest only through the yields of the one UI thread, so the live timelines form a
// stack: each one knows the run it was started from, whose last tone may still be sounding.
class Timeline {
public:
    // `slack`: how late a note may be handed over and still sound in time (the voice's playout
    // delay); `lead`: how early it may be handed over (the voice's lead time).
    Timeline(platform::Clock& clock, platform::Millis slack, platform::Millis lead);
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // The moment the next note belongs at.
    platform::Millis begin();

    // The end of the last tone handed over, if any.
    std::optional<platform::Millis> soundUntil() const { return m_soundUntil; }
    // A note handed over at `start`, `counts` long; only a tone keeps the next run waiting.
    void handedOver(platform::Millis start, int counts, bool audible);
    // The notes handed over since soundUntil() read `soundUntil` were taken back.
    void takenBack(std::optional<platform::Millis> soundUntil) { m_soundUntil = soundUntil; }

    // Polls the clock without yielding until the lead before `wait` ms after `start`.
    void waitFrom(platform::Millis start, platform::Millis wait);

    // Until the voice can no longer take back a note due at `moment` (`withdrawBy` before it), yields
    // and sleeps until an event comes or that time is up, and asks `changed` after each event. True
    // when something changed in time; a note handed over at its moment, or to a voice that cannot
    // take it back, is not watched.
    bool changedBefore(KeyingWindow& w, platform::Millis moment, platform::Millis withdrawBy,
                       const std::function<bool()>& changed);

    // Polls the clock without yielding until `moment`.
    void idleUntil(platform::Millis moment);

    // The run ends where its timeline does, not a lead before: a caller that goes on to other
    // sound or to a dialog sees the same span as without a lead.
    void finish();

private:
    platform::Clock& m_clock;
    platform::Millis m_slack;
    platform::Millis m_lead;
    const Timeline* m_outer;
    std::optional<platform::Millis> m_deadline;
    std::optional<platform::Millis> m_soundUntil;  // the end of the last tone handed over
};

}  // namespace engine
