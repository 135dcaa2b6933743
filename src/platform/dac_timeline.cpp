#include "platform/dac_timeline.h"

#include <cmath>

namespace platform {

namespace {
// The loop's natural frequency and damping. Through a sound server the reports wander by a
// millisecond or so over seconds without the output really moving; a time constant of a minute
// keeps that wander out of the rhythm (it moves notes by at most some 30 us per second) and still
// follows a device clock that runs tens of ppm fast or slow.
constexpr double kNaturalRadPerSecond = 1.0 / 60.0;
constexpr double kDamping = 1.0;
constexpr double kMaxDrift = 1e-3;
}  // namespace

void DacTimeline::observe(std::int64_t firstSample, double dacTime, double now) {
    switch (m_phase) {
    case Phase::Waiting:
        if (m_reports == 0) m_firstReport = now;
        ++m_reports;
        if (now - m_firstReport < kSettleSeconds) return;
        m_phase = Phase::Acquiring;
        m_reports = 0;
        m_offsetSum = 0;
        [[fallthrough]];
    case Phase::Acquiring:
        m_offsetSum += dacTime - static_cast<double>(firstSample) / m_rate;
        if (++m_reports < kAcquireReports) return;
        m_anchorSample = 0;
        m_anchorTime = m_offsetSum / m_reports;
        m_drift = 0;
        m_phase = Phase::Tracking;
        return;
    case Phase::Tracking: {
        const double dt = static_cast<double>(firstSample - m_anchorSample) / m_rate;
        const double predicted = m_anchorTime + dt * (1.0 + m_drift);
        const double error = dacTime - predicted;
        if (std::abs(error) > kResyncSeconds) {
            ++m_resyncs;
            m_phase = Phase::Acquiring;
            m_reports = 0;
            m_offsetSum = 0;
            return;
        }
        m_anchorSample = firstSample;
        m_anchorTime = predicted + 2.0 * kDamping * kNaturalRadPerSecond * dt * error;
        m_drift += kNaturalRadPerSecond * kNaturalRadPerSecond * dt * error;
        if (m_drift > kMaxDrift) m_drift = kMaxDrift;
        if (m_drift < -kMaxDrift) m_drift = -kMaxDrift;
        return;
    }
    }
}

double DacTimeline::sampleAt(double steadySeconds) const {
    return static_cast<double>(m_anchorSample) + (steadySeconds - m_anchorTime) * m_rate / (1.0 + m_drift);
}

double DacTimeline::timeAt(double sample) const {
    return m_anchorTime + (sample - static_cast<double>(m_anchorSample)) / m_rate * (1.0 + m_drift);
}

}  // namespace platform
