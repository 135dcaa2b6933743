#include "sound/queue_planner.h"

#include <algorithm>
#include <cmath>

namespace sound {

QueuePlanner::Placement QueuePlanner::place(const Note& n, const Reading& r) {
    // A shift holds until a silence longer than any within a play (a word space at 5 wpm is 1.7 s).
    if (r.played >= m_tonesUntil + m_set.holdSamples) m_shift = 0;
    const double before = m_shift;
    const double halfRamp = m_set.halfRampSamples;
    Placement p;
    p.start = n.nominal + m_shift;
    // A play's first tone, handed over at its moment with nothing sounding or queued to sound: it
    // may begin wherever the server has not read yet, and sounds as soon as it can, so that a
    // click's tone comes quickly; the play moves with it. A note after a word space that a stall
    // of the program held up still comes some of the lead early, and keeps its place.
    const bool first = n.audible && n.ahead <= m_set.atItsMomentSeconds && m_tonesUntil <= r.played;
    const double open = first ? r.firstOpen : r.open;
    if (first) {
        const double soonest = std::max(open + halfRamp, n.nominal - r.pull);
        if (soonest < p.start) {
            m_shift += soonest - p.start;
            p.start = soonest;
        }
    }
    if (p.start - halfRamp < open) {
        // Too late for its rise: sound it whole from the first sample still open to change, and
        // move the rest of the passage with it. A tone handed over at its moment (the first of a
        // play, or after the player started its timeline over) may come that late; one handed
        // over early was late by the voice's fault.
        if (n.audible) {
            p.verdict = n.ahead > m_set.earlySeconds ? Verdict::Late : Verdict::Shifted;
            m_shift += open + halfRamp - p.start;
        }
        p.start = open + halfRamp;
    }
    if (m_count == m_placed.size()) {
        std::move(m_placed.begin() + 1, m_placed.end(), m_placed.begin());
        --m_count;
    }
    m_placed[m_count++] = Placed{n.at, p.start, m_notesUntil, m_tonesUntil, before};
    p.end = p.start + n.samples;
    m_notesUntil = std::max(m_notesUntil, std::floor(p.end));
    if (n.audible) m_tonesUntil = std::max(m_tonesUntil, p.end + halfRamp);
    p.rise = static_cast<std::int64_t>(std::floor(p.start - halfRamp));
    return p;
}

std::optional<QueuePlanner::Withdrawal> QueuePlanner::withdraw(platform::Millis from, double open, std::size_t& keptBack) const {
    std::size_t k = 0;
    while (k < m_count && static_cast<std::int32_t>(m_placed[k].at - from) < 0) ++k;
    // One that has begun to sound is left whole: a tone cut short would be heard as a click.
    keptBack = 0;
    while (k < m_count && std::floor(m_placed[k].start - m_set.halfRampSamples) < open) {
        ++keptBack;
        ++k;
    }
    if (k == m_count) return std::nullopt;
    Withdrawal w;
    w.keptBack = keptBack;
    w.taken = m_count - k;
    w.from = k;
    w.rise = static_cast<std::int64_t>(std::floor(m_placed[k].start - m_set.halfRampSamples));
    // A note's start lies at least a rest past the one before it: half a sample tells them apart.
    w.cut = m_placed[k].start - 0.5;
    return w;
}

void QueuePlanner::taken(const Withdrawal& w) {
    const Placed& first = m_placed[w.from];
    m_notesUntil = first.notesUntil;
    m_tonesUntil = first.tonesUntil;
    m_shift = first.shift;
    m_count = w.from;
}

}  // namespace sound
