#pragma once
#include <functional>
#include <optional>

#include "engine/keying_window.h"
#include "platform/clock.h"

namespace engine {

// The running element timeline of one playback, in these terms:
// - a note's moment: the time on the program's clock at which it is to sound, its stamp;
// - handing a note over: giving it to the voice (startSound) with its moment; it may come up to
//   the slack (the voice's playout delay) after that moment and still sound in time;
// - the lead: how early before its moment a note may be handed over (the voice's leadTime());
// - taking a note back: asking the voice to drop a note handed over that has not begun to sound
//   (withdraw), which a voice can do whole until withdrawBy() before its moment;
// - watching a note: from handing it over until it can no longer be taken back, yielding to the
//   event loop and asking after each event whether a handler changed what the note was
//   decided from.
//
// Each element starts where the previous wait ended, so the time spent in the yields between
// elements does not stretch the rhythm. The player runs a lead ahead of its notes: a wait ends
// that much before the next note is due, and the note is handed over then. So a hold-up of the
// player of up to lead + slack moves nothing; after a longer one (a pause, a modal window) the
// timeline restarts at the clock. The player yields that lead early too, and decides each
// character then. It watches a character's first note for Stop, Pause, the text, the tone or the
// speed, and a later note for the speed, and takes the note back if any of them changed. With a
// voice that can take notes back each note goes over as soon as the one before is past taking
// back (a character's first at the yield after the last element before, a lead before the letter
// wait), so its watch runs through the sound or the letter wait before it, and the player sleeps
// once an element rather than twice. The printing waits for the character's own moment, or goes
// up at the end of a watch less than a frame before it, so that the display keeps in step with
// the sound.
//
// Playbacks nest only through the yields of the one UI thread, so the live timelines form a
// stack: each one knows the run it was started from, whose last tone may still be sounding, and
// whose watched note it takes back to go first.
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
    // The next note belongs `wait` ms after `start`, and is handed over now.
    void nextAt(platform::Millis start, platform::Millis wait) { m_deadline = start + wait; }
    // Polls the clock without yielding until the lead before the next note's moment.
    void untilLead() {
        if (m_deadline) idleUntil(*m_deadline - m_lead);
    }

    enum class Watch {
        Kept,       // the note sounds
        Changed,    // something changed in time: the caller takes the note back
        TakenBack,  // a playback started in a yield took it back already (takeBackOuterNote)
    };
    // Until the voice can no longer take back a note due at `moment` (`withdrawBy` before it), yields
    // and sleeps until an event comes or that time is up, and asks `changed` after each event. A
    // note handed over at its moment, or to a voice that cannot take it back, is not watched.
    Watch changedBefore(KeyingWindow& w, platform::Millis moment, platform::Millis withdrawBy,
                        const std::function<bool()>& changed);
    // Whether a note handed over early to a voice that can take it back until `withdrawBy` before
    // its moment is watched.
    bool watches(platform::Millis withdrawBy) const { return withdrawBy < m_lead; }

    // A run started in a yield of another one's watch goes first, as it would had the other run
    // not yet decided the note it watches: that note goes back while it can.
    void takeBackOuterNote(KeyingWindow& w);

    // Polls the clock without yielding until `moment`.
    void idleUntil(platform::Millis moment);

    // The run ends where its timeline does, not a lead before: a caller that goes on to other
    // sound or to a dialog sees the same span as without a lead.
    void finish();

private:
    struct Watched {
        platform::Millis moment;  // the note's stamp
        platform::Millis until;   // the last moment it can be taken back
        std::optional<platform::Millis> soundBefore;
        bool takenBack = false;
    };

    platform::Clock& m_clock;
    platform::Millis m_slack;
    platform::Millis m_lead;
    Timeline* m_outer;
    std::optional<platform::Millis> m_deadline;
    std::optional<platform::Millis> m_soundUntil;  // the end of the last tone handed over
    std::optional<platform::Millis> m_soundBeforeLast;  // what it was before the last note
    std::optional<Watched> m_watched;  // the note being watched, while a watch yields
};

}  // namespace engine
