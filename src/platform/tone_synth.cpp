#include "platform/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double raisedCosine(double x) {  // 0 at x <= 0, 1 at x >= 1
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}
}  // namespace

double keyingEnvelope(double t, double start, double end, double ramp) {
    const double half = ramp / 2;
    const double rise = raisedCosine((t - (start - half)) / ramp);
    const double fall = 1.0 - raisedCosine((t - (end - half)) / ramp);
    return std::min(rise, fall);
}

ToneSynth::ToneSynth(double sampleRate) : m_rate(sampleRate), m_ramp(kRampMs * sampleRate / 1000.0) {}

bool ToneSynth::schedule(double startSample, const Note& note) {
    if (m_size == kCapacity) return false;
    Queued n;
    n.start = startSample;
    n.end = startSample + note.seconds * m_rate;
    n.hz = note.hz;
    n.audible = note.audible;
    // Too late for its rise: sound it whole from now rather than cut its start off.
    const double earliest = static_cast<double>(m_pos) + m_ramp / 2;
    if (n.start < earliest) {
        if (n.audible) ++m_late;
        const double shift = earliest - n.start;
        n.start += shift;
        n.end += shift;
    }
    m_queue[(m_head + m_size) % kCapacity] = n;
    ++m_size;
    return true;
}

double ToneSynth::gainOf(const Queued& n, double t) const {
    return n.audible ? keyingEnvelope(t, n.start, n.end, m_ramp) : 0.0;
}

void ToneSynth::takeOver(const Queued& next) {
    // The note that sounds now ends where the new one begins: at the new note's start when that
    // is a rest, or once a new tone has risen, so one tone following another never dips to half.
    Queued old = m_current;
    old.end = std::min(old.end, next.start + (next.audible ? m_ramp / 2 : 0.0));
    m_previous = old;
    m_current = next;
}

void ToneSynth::render(float* out, std::size_t frames) {
    for (std::size_t k = 0; k < frames; ++k, ++m_pos) {
        const double t = static_cast<double>(m_pos);
        while (m_size > 0 && m_queue[m_head].start - m_ramp / 2 <= t) {
            takeOver(m_queue[m_head]);
            m_head = (m_head + 1) % kCapacity;
            --m_size;
        }
        // The oscillator runs on through silence, so every tone continues one unbroken sine.
        if (m_current.audible) m_step = kTwoPi * m_current.hz / m_rate;
        else if (m_previous.audible && t < m_previous.end + m_ramp) m_step = kTwoPi * m_previous.hz / m_rate;
        const double gain = std::max(gainOf(m_current, t), gainOf(m_previous, t));
        out[k] = gain > 0 ? static_cast<float>(kAmplitude * gain * std::sin(m_phase)) : 0.0f;
        m_phase += m_step;
        if (m_phase >= kTwoPi) m_phase -= kTwoPi;
    }
}

}  // namespace platform
