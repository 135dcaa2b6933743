#include "sound/dac_timeline.h"

#include <algorithm>
#include <cmath>

namespace sound {

namespace {
// The loop's natural frequency and damping. Through a sound server the reports wander over
// seconds without the output really moving; a time constant of a minute keeps that wander out of
// the rhythm and still follows a device clock that runs tens of ppm fast or slow. While notes
// play, the reports can wander far more than any device clock does, and no time constant both
// follows a clock and keeps that out of a passage: so a passage is not steered at all (the
// figures are in bench/sound/method.md).
constexpr double kNaturalRadPerSecond = 1.0 / 60.0;
constexpr double kDamping = 1.0;
constexpr double kMaxDrift = 1e-3;
}  // namespace

void DacTimeline::observe(std::int64_t firstSample, double dacTime, double now) {
    switch (m_phase) {
    case Phase::Waiting:
        if (m_reports == 0) m_firstReport = now;
        ++m_reports;
        if (now - m_firstReport < kStartUpBurstSeconds) return;
        m_phase = Phase::Acquiring;
        m_reports = 0;
        m_offsetSum = 0;
        [[fallthrough]];
    case Phase::Acquiring:
        // A discontinuity leaves the device's clock rate as it was: a resync keeps the drift.
        m_offsetSum += dacTime - static_cast<double>(firstSample) / m_rate * (1.0 + m_drift);
        if (++m_reports < kAcquireReports) return;
        m_anchorSample = 0;
        m_anchorTime = m_offsetSum / m_reports;
        m_phase = Phase::Tracking;
        return;
    case Phase::Tracking: {
        const double dt = static_cast<double>(firstSample - m_anchorSample) / m_rate;
        const double predicted = m_anchorTime + dt * (1.0 + m_drift);
        const double error = dacTime - predicted;
        if (std::abs(error) > m_resyncSeconds) {
            ++m_resyncs;
            m_phase = Phase::Acquiring;
            m_reports = 0;
            m_offsetSum = 0;
            return;
        }
        m_anchorSample = firstSample;
        if (static_cast<double>(firstSample) <= m_holdUntil) {
            m_anchorTime = predicted;
            return;
        }
        constexpr double w = kNaturalRadPerSecond;
        m_anchorTime = predicted + 2.0 * kDamping * w * dt * error;
        if (m_steerRate) m_drift += w * w * dt * error;
        if (m_drift > kMaxDrift) m_drift = kMaxDrift;
        if (m_drift < -kMaxDrift) m_drift = -kMaxDrift;
        return;
    }
    }
}

void DacTimeline::holdUntil(double lastSample) {
    m_holdUntil = std::max(m_holdUntil, lastSample + kHoldSeconds * m_rate);
}

double DacTimeline::sampleAt(double steadySeconds) const {
    return static_cast<double>(m_anchorSample) + (steadySeconds - m_anchorTime) * m_rate / (1.0 + m_drift);
}

double DacTimeline::timeAt(double sample) const {
    return m_anchorTime + (sample - static_cast<double>(m_anchorSample)) / m_rate * (1.0 + m_drift);
}

}  // namespace sound
