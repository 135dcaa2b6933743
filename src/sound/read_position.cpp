#include "sound/read_position.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sound {

namespace {
// Through a server the mapping follows the position in its offset only: the server reports it
// right only to its quantum, and a rate learnt from that, or from a sink whose clock runs apart
// from the steady clock, would make a passage's tempo depend on what ran before it. So a passage
// keeps the sound device's own sample clock.
DacTimeline newMapping(double rate) {
    DacTimeline t(rate, ReadPosition::kMappingResyncSeconds);
    t.steerRate(false);
    return t;
}
}  // namespace

ReadPosition::ReadPosition(double sampleRate) : m_rate(sampleRate), m_timeline(newMapping(sampleRate)), m_reads(sampleRate) {}

void ReadPosition::played(double sample, double now, double sinkMs, bool hasSink) {
    m_lastPlayedAt = now;
    if (hasSink && !startingUp(now)) m_maxSinkMs = std::max(m_maxSinkMs, sinkMs);
    m_lastPlayed = sample;
}

int ReadPosition::steer(double played, double now) {
    if (now - m_lastObserved >= kSteerEverySeconds) {
        m_timeline.observe(static_cast<std::int64_t>(std::llround(played)), now, now);
        m_lastObserved = now;
    }
    return m_timeline.resyncs();
}

// The played position comes from the client library's smoothing of the server's reports, less
// the latency the server reports. PipeWire's server for this protocol reports no latency, yet
// takes a whole graph cycle (its quantum, up to 2048 frames) out of the queue a cycle before its
// sink plays it: its read index runs one to two quanta ahead of the sink, and ahead of the
// played position by up to a quantum, so a rewrite placed by the reported latency alone lands
// partly in sound the server has already taken. So the read index is asked for often. Once the
// mapping has settled, the most a report put the read index ahead of the mapping bounds where
// the server stands (learnLead). Until then, the common step of its advances (the quantum), or
// the most a report ran past where the played position said the server stood just before it
// came, counts as the server's own part of the queue too.
void ReadPosition::report(double read, double at, double now) {
    if (!known() || startingUp(now)) return;
    const double expected = runOn(now);
    const double overMs = (read - expected) * 1000.0 / m_rate - m_maxSinkMs;
    if (overMs > m_maxOverMs && overMs < kMaxServerStepMs) m_maxOverMs = overMs;
    if (m_lastRead >= 0 && read > m_lastRead && read - m_lastRead < kMaxServerStepMs * m_rate / 1000.0)
        m_readStep = std::gcd(m_readStep, static_cast<std::int64_t>(read - m_lastRead));
    m_lastRead = read;
    m_reads.setQuantum(m_readStep >= 256 ? m_readStep : 0);
    m_reads.observe(at, read);
    learnLead(at, read);
}

// The read index against the mapping at the moment the report was current. The mapping holds
// to the sample clock within a fraction of a millisecond, while the library's smoothed position
// wanders by a quantum and more: so the lead over the mapping, unlike the position, bounds where
// the server stands to within what a report's timestamp is off.
void ReadPosition::learnLead(double at, double read) {
    if (!m_timeline.settled()) return;
    if (m_timeline.resyncs() != m_leadResyncs) {  // the mapping started over: so does what it knew
        m_leadResyncs = m_timeline.resyncs();
        m_leadReports = 0;
    }
    const double lead = read - m_timeline.sampleAt(at);
    if (lead > kMaxServerStepMs * m_rate / 1000.0) return;  // a glitch of the moment
    // Over the last reports only: a server whose clock runs apart from ours moves its read index
    // away from a mapping that holds still through a passage, and back between passages.
    m_leads[static_cast<std::size_t>(m_leadReports) % m_leads.size()] = lead;
    ++m_leadReports;
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(m_leadReports), m_leads.size());
    m_leadMax = *std::max_element(m_leads.begin(), m_leads.begin() + static_cast<std::ptrdiff_t>(count));
}

double ReadPosition::quantumMs() const {
    return m_readStep >= 256 ? static_cast<double>(m_readStep) * 1000.0 / m_rate : 0.0;
}

double ReadPosition::serverAheadMs() const {
    // A server that reads a quantum at a time is, just after a cycle began, a whole quantum past
    // where its last report put it. PipeWire's quanta are 256 frames and more; a smaller common
    // step is a server rendering as it plays (PulseAudio's 5 ms blocks), which its reported
    // latency accounts for. A report past the played position by less than the write margin is
    // what that margin is for.
    return m_maxSinkMs + std::max(m_maxOverMs - kWriteMarginMs, quantumMs());
}

double ReadPosition::delayMs(double rampMs) const {
    return readLeadMs() + kWriteMarginMs + rampMs / 2 + kWakeMarginMs + kSlackMs;
}

std::int64_t ReadPosition::earliestRewritable(double played, double now) const {
    // Until the lead over the mapping is known (after the mapping started over), from the
    // library's position and the most the server was seen ahead of it.
    const double from = leadKnown() ? m_timeline.sampleAt(now) + m_leadMax : played + serverAheadMs() * m_rate / 1000.0;
    return static_cast<std::int64_t>(std::ceil(from + kWriteMarginMs * m_rate / 1000.0));
}

// The mapping's bound above holds at every point of the server's cycle, so on a server that
// reads a quantum at a time it is up to a quantum past where the server will next read.
double ReadPosition::firstOpen(double played, double now) const {
    const auto earliest = static_cast<double>(earliestRewritable(played, now));
    if (!m_reads.known()) return earliest;
    const double open = std::ceil(m_reads.firstOpen(now, kWriteMarginMs / 1000.0));
    // A phase that puts the next read further back than a quantum and the margin behind that
    // bound is one the reports no longer show (the server changed its quantum, or stalled).
    const double quantum = static_cast<double>(m_readStep) + kWriteMarginMs * m_rate / 1000.0;
    return open >= earliest - quantum ? std::min(open, earliest) : earliest;
}

}  // namespace sound
