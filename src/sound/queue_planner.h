#pragma once
// Where the server voice puts each note in the sound it keeps queued in the server, and what
// taking notes back rewrites. Plain numbers in, plain numbers out: positions are samples on the
// stream's own timeline, times are seconds. Rendering and the server are the caller's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace sound {

class QueuePlanner {
public:
    // Each comes from the voice's own constants (its synthesizer, timeline and lead), so none has a
    // default here.
    struct Settings {
        double halfRampSamples;     // a tone is at half amplitude at its start: its rise begins this much sooner
        double holdSamples;         // a silence this long ends a passage: what moved it is forgotten
        double earlySeconds;        // a note handed over more than this early was meant to be on time
        double atItsMomentSeconds;  // a note handed over no sooner than this came at its moment
    };

    // A note as it reaches the audio thread.
    struct Note {
        platform::Millis at = 0;
        double ahead = 0;      // seconds from now to its stamp (handed over early: positive)
        double nominal = 0;    // the sample its stamp and the voice's delay put its start at
        double samples = 0;    // its length
        bool audible = false;  // a tone, not a rest
    };

    // Where the server stands, from the read-position model.
    struct Reading {
        double played = 0;     // the sample the output plays now
        double open = 0;       // the first sample still open to change
        double firstOpen = 0;  // where a play's first tone may begin its rise (at or before `open`)
        double pull = 0;       // how much sooner than its nominal start a play's first tone may sound
    };

    enum class Verdict {
        OnTime,  // at its place: nominal start plus the passage's shift
        Late,    // handed over early, yet too late for its rise: moved whole, and the rest with it
        Shifted  // handed over at its moment and too late: moved whole, and the rest with it
    };

    struct Placement {
        double start = 0;  // nominal start, half way up its rise
        double end = 0;
        std::int64_t rise = 0;  // the first sample it changes
        Verdict verdict = Verdict::OnTime;
    };

    // Notes taken back: the first one's rise is where the queue is rendered again from, without
    // every note from `cut` on.
    struct Withdrawal {
        std::size_t keptBack = 0;  // asked back, but begun to sound: left whole
        std::size_t taken = 0;
        std::int64_t rise = 0;
        double cut = 0;
        std::size_t from = 0;  // the first one taken, among those remembered
    };

    explicit QueuePlanner(const Settings& settings) : m_set(settings) {}

    Placement place(const Note& note, const Reading& r);
    // Which notes from stamp `from` on can still go: those whose rise is at or after `open`.
    // Nothing to take back: nullopt (with `keptBack` counted in `keptBack` all the same).
    std::optional<Withdrawal> withdraw(platform::Millis from, double open, std::size_t& keptBack) const;
    // The queue was rendered again without them: the passage is as it was before the first.
    void taken(const Withdrawal& w);
    // The queue could not be rendered again: they stay, and are no longer offered.
    void kept(const Withdrawal& w) { m_count = w.from; }
    void reset() { *this = QueuePlanner(m_set); }

    double notesUntil() const { return m_notesUntil; }  // where the last note placed ends
    double tonesUntil() const { return m_tonesUntil; }  // where the last tone's fall ends
    double shift() const { return m_shift; }
    std::size_t remembered() const { return m_count; }

private:
    struct Placed {
        platform::Millis at = 0;
        double start = 0;
        double notesUntil = 0;  // what the passage was before it
        double tonesUntil = 0;
        double shift = 0;
    };
    Settings m_set;
    // Samples every note of the passage is moved by: a tone that came too late for its rise moves
    // what follows with it, so that its lateness costs latency, not rhythm; a play's first tone
    // sounds as soon as it can, up to `pull` sooner than its stamp says, and moves the play with
    // it the other way.
    double m_shift = 0;
    double m_notesUntil = 0;
    double m_tonesUntil = 0;
    // The notes placed lately, oldest first: the player takes back only notes handed over within
    // its lead.
    std::array<Placed, 64> m_placed{};
    std::size_t m_count = 0;
};

}  // namespace sound
