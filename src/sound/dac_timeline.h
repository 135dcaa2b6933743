#pragma once
#include <cstdint>

namespace sound {

// Maps steady-clock time to positions on an output stream's sample timeline. Each audio callback
// reports when its first sample will reach the DAC; those reports jitter by a fraction of a
// millisecond, while the sample count is exact. So the mapping follows the sample count and is
// steered slowly (a second-order loop on offset and rate) towards the reports: notes keep their
// rhythm to a few hundredths of a millisecond and the mapping still follows a device clock that
// runs fast or slow. Through a sound server the reports also wander by milliseconds over tens of
// seconds while the output does not move, so while notes are playing (and a few seconds after)
// the mapping holds still: a passage keeps the rate it started with, and the mapping catches up
// in the pauses between passages. A jump past the resync threshold still starts it over.
class DacTimeline {
public:
    static constexpr double kStartUpBurstSeconds = 0.05;   // reports of the start-up burst are skipped
    static constexpr int kAcquireReports = 24;       // averaged before the mapping is used
    static constexpr double kDefaultResyncSeconds = 0.02;   // a larger jump starts over (by default)
    static constexpr double kHoldSeconds = 5.0;      // after a note ends, the mapping holds still this long

    explicit DacTimeline(double sampleRate, double resyncSeconds = kDefaultResyncSeconds)
        : m_rate(sampleRate), m_resyncSeconds(resyncSeconds) {}

    // One callback: the timeline index of its first sample, that sample's DAC time and the
    // callback's own time, both in steady-clock seconds.
    void observe(std::int64_t firstSample, double dacTime, double now);
    // A note sounds until `lastSample`: the mapping holds still until kHoldSeconds after it.
    void holdUntil(double lastSample);
    // Off: the reports are steered towards in their offset alone, and the mapping keeps the
    // sample clock's own rate (for reports right only to a server's quantum, whose noise the loop
    // would take for a clock rate, or where a passage should keep the device's clock).
    void steerRate(bool on) { m_steerRate = on; }

    bool settled() const { return m_phase == Phase::Tracking; }
    double sampleAt(double steadySeconds) const;  // fractional timeline index
    double timeAt(double sample) const;           // steady-clock seconds
    double drift() const { return m_drift; }      // device seconds per steady second, minus 1
    int resyncs() const { return m_resyncs; }

private:
    enum class Phase { Waiting, Acquiring, Tracking };
    double m_rate;
    double m_resyncSeconds;
    Phase m_phase = Phase::Waiting;
    double m_firstReport = 0;
    int m_reports = 0;
    int m_resyncs = 0;
    double m_offsetSum = 0;
    std::int64_t m_anchorSample = 0;
    double m_anchorTime = 0;
    double m_drift = 0;
    double m_holdUntil = -1;
    bool m_steerRate = true;
};

}  // namespace sound
