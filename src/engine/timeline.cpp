#include "engine/timeline.h"

#include <cmath>
#include <cstdint>

#include "sound/sound_voice.h"

namespace engine {

namespace {

// The innermost live timeline: the run that a new one is started from, if any.
Timeline* g_innermost = nullptr;

// How far `t` lies after `now`, negative when before; the 32-bit clock wraps.
std::int32_t ahead(platform::Millis t, platform::Millis now) { return static_cast<std::int32_t>(t - now); }

}  // namespace

Timeline::Timeline(platform::Clock& clock, platform::Millis slack, platform::Millis lead)
    : m_clock(clock), m_slack(slack), m_lead(lead), m_outer(g_innermost) {
    g_innermost = this;
}

Timeline::~Timeline() { g_innermost = m_outer; }

platform::Millis Timeline::begin() {
    const platform::Millis now = m_clock.now();
    if (!m_deadline) {
        // A run started in a yield of another one: that one's last tone may still be due to
        // sound, and its end is where this run's first note may begin.
        if (m_outer != nullptr && m_outer->m_soundUntil && ahead(*m_outer->m_soundUntil, now) > 0)
            return *m_outer->m_soundUntil;
        return now;
    }
    if (-ahead(*m_deadline, now) > static_cast<std::int32_t>(m_slack)) return now;
    return *m_deadline;
}

void Timeline::handedOver(platform::Millis start, int counts, bool audible) {
    m_soundBeforeLast = m_soundUntil;
    if (!audible) return;
    const platform::Millis end = start + static_cast<platform::Millis>(std::ceil(counts * sound::kMillisPerCount));
    if (!m_soundUntil || ahead(end, *m_soundUntil) > 0) m_soundUntil = end;
}

void Timeline::waitFrom(platform::Millis start, platform::Millis wait) {
    idleUntil(start + wait - m_lead);
    m_deadline = start + wait;
}

Timeline::Watch Timeline::changedBefore(KeyingWindow& w, platform::Millis moment, platform::Millis withdrawBy,
                                        const std::function<bool()>& changed) {
    if (!watches(withdrawBy)) return Watch::Kept;
    const platform::Millis until = moment - withdrawBy;
    m_watched = Watched{moment, until, m_soundBeforeLast};
    const auto outcome = [&] {
        for (;;) {
            const std::int32_t remaining = ahead(until, m_clock.now());
            if (remaining <= 0) return Watch::Kept;
            w.yieldFor(static_cast<platform::Millis>(remaining));
            if (m_watched->takenBack) return Watch::TakenBack;
            // A handler that ran past that time leaves the note to sound: it applies from the next one.
            if (ahead(until, m_clock.now()) <= 0) return Watch::Kept;
            if (changed()) return Watch::Changed;
        }
    }();
    m_watched.reset();
    return outcome;
}

void Timeline::takeBackOuterNote(KeyingWindow& w) {
    if (m_outer == nullptr || !m_outer->m_watched || m_outer->m_watched->takenBack) return;
    Watched& note = *m_outer->m_watched;
    if (ahead(note.until, m_clock.now()) <= 0) return;  // too late: it sounds first
    w.voice().withdraw(note.moment);
    note.takenBack = true;
    m_outer->m_soundUntil = note.soundBefore;
}

void Timeline::idleUntil(platform::Millis moment) {
    for (;;) {
        const std::int32_t remaining = ahead(moment, m_clock.now());
        if (remaining <= 0) break;
        m_clock.idle(static_cast<platform::Millis>(remaining));
    }
}

void Timeline::finish() {
    if (m_deadline) idleUntil(*m_deadline);
}

}  // namespace engine
