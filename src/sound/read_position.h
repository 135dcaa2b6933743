#pragma once
// Where a sound server stands in the server voice's stream: what the client library says it has
// played, what the server's read index says it has taken, and the mapping from the steady clock
// to the stream's samples that the voice places notes by. Plain numbers in, plain numbers out;
// the voice feeds it what the library reports.
#include <array>
#include <cstdint>

#include "sound/dac_timeline.h"
#include "sound/quantum_reads.h"

namespace sound {

class ReadPosition {
public:
    // Between the moment the server's read index is known and the server taking a rewritten
    // sample: the write's way to the server, and how far a report's timestamp is off.
    static constexpr double kWriteMarginMs = 4.0;
    // From the player's call to the audio thread waking up and taking the note.
    static constexpr double kWakeMarginMs = 2.0;
    // How late the player may hand over a note and still have it sound on time. The player hands
    // notes over its lead early, so this is only what a note handed at its own moment needs
    // beyond the wake-up: one after the player started its timeline over while earlier tones
    // still sound. A play's first tone does not wait for it (see QueuePlanner); one later than
    // that moves the passage, not its rhythm.
    static constexpr double kSlackMs = 3.0;
    // PipeWire runs its graph at up to 2048 frames a cycle (43 ms); a report running further past
    // the played position is a glitch of the moment, not the server's way of reading.
    static constexpr double kMaxServerStepMs = 60.0;
    // A sink that was idle starts at a latency of its own and comes down to what the stream asked
    // for within some 50 ms: what it reports meanwhile says nothing about the server's part of
    // the queue later, and is not learnt from.
    static constexpr double kStartUpSeconds = 0.15;
    // The library's smoothed position wanders now and then by part of a quantum on a server that
    // reads a quantum of up to 43 ms at a time, without the output moving: a resync there would
    // shift the rest of a passage. An output that really stops for longer still starts the
    // mapping over.
    static constexpr double kMappingResyncSeconds = 0.06;
    // The library's smoothing takes its rate from the first reports and settles over about a
    // second: a mapping taken earlier drifts off it in the first passage.
    static constexpr double kSmoothingSettleSeconds = 1.2;
    // Reports of the read index against a settled mapping that its lead over the mapping is taken
    // from: at the starting pace these fall at every point of a quantum of up to 2048 frames, and
    // while playing they span some fifteen seconds.
    static constexpr int kLeadReports = 40;
    // The mapping is steered per report, weighted by the time between reports: readings closer
    // together than this (kicks for notes come in bursts) add nothing to it.
    static constexpr double kSteerEverySeconds = 0.008;

    explicit ReadPosition(double sampleRate);

    // The stream started at steady second `now`.
    void start(double now) { m_startedAt = now; }
    bool startingUp(double now) const { return now - m_startedAt < kStartUpSeconds; }
    // Long enough after the start, and the lead is known: the voice's figures hold from here on.
    bool settledAt(double now) const { return leadKnown() && now - m_startedAt >= kSmoothingSettleSeconds; }

    // The library's played position at `now`, with its latency of the sink (ms) when it has one.
    void played(double sample, double now, double sinkMs, bool hasSink);
    bool known() const { return m_lastPlayed >= 0; }
    double lastPlayed() const { return m_lastPlayed; }
    // The last played position, run on to `now`: for the moments the library has none.
    double runOn(double now) const { return m_lastPlayed + (now - m_lastPlayedAt) * m_rate; }
    // Steers the mapping by a fresh played position. Returns the mapping's resyncs so far.
    int steer(double played, double now);
    // A report of the server's read index (samples), current at steady second `at`.
    void report(double read, double at, double now);

    // The first sample a write made at `now` can still change.
    std::int64_t earliestRewritable(double played, double now) const;
    // Where a play's first note may begin its rise: on a server that reads a quantum at a time up
    // to a quantum before earliestRewritable (a write made early in a cycle still goes into the
    // next read).
    double firstOpen(double played, double now) const;

    double quantumMs() const;
    // The most a play's first note may come sooner than its stamp and the delay say: what a note
    // handed over late may take (the wake-up and the slack), and, on a server that reads a
    // quantum at a time, the part of a quantum a write made early in a cycle need not wait for.
    double pullMs() const { return kWakeMarginMs + kSlackMs + quantumMs(); }
    bool leadKnown() const { return m_leadReports >= kLeadReports; }
    // The most the read index was seen ahead of the mapping, in ms.
    double readLeadMs() const { return m_leadMax * 1000.0 / m_rate; }
    // From a note's stamp to its nominal start, on the mapping.
    double delayMs(double rampMs) const;

    DacTimeline& mapping() { return m_timeline; }
    const DacTimeline& mapping() const { return m_timeline; }

private:
    void learnLead(double at, double read);
    double serverAheadMs() const;

    double m_rate;
    DacTimeline m_timeline;
    QuantumReads m_reads;
    double m_startedAt = 0;
    double m_maxSinkMs = 0;  // the server's own queue ahead of its output, the most seen
    double m_lastObserved = -1;
    double m_lastPlayed = -1;  // the played position as last read, and when
    double m_lastPlayedAt = 0;
    double m_maxOverMs = 0;  // the most a report of the read index ran past played + maxSinkMs
    double m_lastRead = -1;
    std::int64_t m_readStep = 0;  // the common step of the read index's advances
    // The most the read index was seen ahead of the mapping, in samples, over the last
    // kLeadReports reports since the mapping last (re)started: a rewrite placed by the mapping
    // starts beyond it.
    double m_leadMax = 0;
    std::array<double, kLeadReports> m_leads{};  // the last reports' leads, a ring
    int m_leadReports = 0;
    int m_leadResyncs = 0;  // the mapping's resyncs when that count began
};

}  // namespace sound
