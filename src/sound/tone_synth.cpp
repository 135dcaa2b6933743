#include "sound/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sound {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// sin(x) for x in [0, 2pi), the oscillator's phase, to within 1e-9: every sample of a tone needs
// one, and the library's sine, exact for any argument, costs several times as much. Folded onto
// [-pi/2, pi/2], where the Taylor series to x^13 is off by at most (pi/2)^15 / 15!.
inline double oscillatorSine(double x) {
    constexpr double kPi = std::numbers::pi;
    x -= x > kPi ? kTwoPi : 0.0;                                  // [-pi, pi]
    x = std::abs(x) > kPi / 2 ? std::copysign(kPi, x) - x : x;  // sin(+-pi - x) = sin(x)
    // The series in x^2 with its factors worked out beforehand: x (1 - x^2/3! + x^4/5! - ...).
    const double x2 = x * x;
    double p = 1.0 / 6227020800.0;  // 1/13!
    p = p * x2 - 1.0 / 39916800.0;  // 1/11!
    p = p * x2 + 1.0 / 362880.0;    // 1/9!
    p = p * x2 - 1.0 / 5040.0;      // 1/7!
    p = p * x2 + 1.0 / 120.0;       // 1/5!
    p = p * x2 - 1.0 / 6.0;         // 1/3!
    p = p * x2 + 1.0;
    return p * x;
}

double raisedCosine(double x) {  // 0 at x <= 0, 1 at x >= 1
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// The same, for x in (0, 1), to within 1e-9 and at a fraction of the cost: (1 - cos(pi x)) / 2
// is sin(pi x / 2) squared.
double rampGain(double x) {
    const double s = oscillatorSine(std::numbers::pi / 2 * x);
    return s * s;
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

std::size_t ToneSynth::dropFrom(double startSample) {
    // The queue is in order of start: the notes taken are its tail.
    std::size_t kept = 0;
    while (kept < m_size && m_queue[(m_head + kept) % kCapacity].start < startSample) ++kept;
    const std::size_t taken = m_size - kept;
    m_size = kept;
    return taken;
}

// The same envelope as keyingEnvelope, sample for sample to within 1e-9, without its cosines:
// it runs for every sample of a ramp.
double ToneSynth::gainOf(const Queued& n, double t) const {
    if (!n.audible) return 0.0;
    const double half = m_ramp / 2;
    const double intoRise = t - (n.start - half);
    if (intoRise <= 0) return 0.0;
    const double intoFall = t - (n.end - half);
    if (intoFall >= m_ramp) return 0.0;
    const double rise = intoRise >= m_ramp ? 1.0 : rampGain(intoRise / m_ramp);
    const double fall = intoFall <= 0 ? 1.0 : 1.0 - rampGain(intoFall / m_ramp);
    return std::min(rise, fall);
}

void ToneSynth::takeOver(const Queued& next) {
    // The note that sounds now ends where the new one begins: at the new note's start when that
    // is a rest, or once a new tone has risen, so one tone following another never dips to half.
    Queued old = m_current;
    old.end = std::min(old.end, next.start + (next.audible ? m_ramp / 2 : 0.0));
    m_previous = old;
    m_current = next;
}

// How many samples from now on are silence for certain: nothing sounds or fades out, and the next
// note's rise is still ahead. Conservative by a sample; the sample-by-sample path does the rest.
std::size_t ToneSynth::quietRun(std::size_t frames) const {
    const double t = static_cast<double>(m_pos);
    const double half = m_ramp / 2;
    auto fading = [&](const Queued& n) { return n.audible && t - (n.end - half) < m_ramp; };
    if (fading(m_current) || fading(m_previous)) return 0;
    if (m_size == 0) return frames;
    const double ahead = m_queue[m_head].start - half - t;
    return ahead > 2 ? std::min(frames, static_cast<std::size_t>(ahead) - 1) : 0;
}

// How many samples from now on lie on the plateau of the tone that sounds: fully risen, its fall
// not begun and the next note's rise still ahead, so their gain is exactly 1. Conservative by a
// sample, as quietRun.
std::size_t ToneSynth::plateauRun(std::size_t frames) const {
    if (!m_current.audible) return 0;
    const double t = static_cast<double>(m_pos);
    const double half = m_ramp / 2;
    if (t < m_current.start + half) return 0;
    double room = m_current.end - half - t;
    if (m_size > 0) room = std::min(room, m_queue[m_head].start - half - t);
    return room >= 1 ? std::min(frames, static_cast<std::size_t>(room)) : 0;
}

// The oscillator runs on through silence, at the step of the tone that sounds or fades out last,
// so every tone continues one unbroken sine.
void ToneSynth::followTone(std::int64_t t) {
    double step = m_step;
    if (m_current.audible) step = kTwoPi * m_current.hz / m_rate;
    else if (m_previous.audible && static_cast<double>(t) < m_previous.end + m_ramp) step = kTwoPi * m_previous.hz / m_rate;
    if (step == m_step) return;
    m_anchorPhase = phaseAt(t);
    m_anchorPos = t;
    m_step = step;
}

// The phase is worked out from the last change of frequency rather than summed sample by
// sample, so a run of silence costs nothing and the samples of a tone do not wait on each other.
// It is the same for a sample however the output was cut into buffers, and the anchor moves on
// at fixed steps so the product stays small enough to keep the phase to ~1e-10 radians.
double ToneSynth::phaseAt(std::int64_t pos) const {
    const double x = m_anchorPhase + static_cast<double>(pos - m_anchorPos) * m_step;
    return x - kTwoPi * static_cast<double>(static_cast<std::int64_t>(x * (1.0 / kTwoPi)));
}

void ToneSynth::moveAnchor() {
    while (m_pos - m_anchorPos >= kAnchorSpan) {
        const std::int64_t at = m_anchorPos + kAnchorSpan;
        m_anchorPhase = phaseAt(at);
        m_anchorPos = at;
    }
}

void ToneSynth::render(float* out, std::size_t frames) {
    std::size_t k = 0;
    while (k < frames) {
        moveAnchor();
        // No run crosses the anchor's next move, which keeps each sample's phase independent of
        // where the buffers were cut.
        const std::size_t room = std::min(frames - k, static_cast<std::size_t>(m_anchorPos + kAnchorSpan - m_pos));
        if (const std::size_t quiet = quietRun(room); quiet > 0) {
            followTone(m_pos);
            std::fill(out + k, out + k + quiet, 0.0f);
            m_pos += static_cast<std::int64_t>(quiet);
            k += quiet;
            continue;
        }
        const double t = static_cast<double>(m_pos);
        while (m_size > 0 && m_queue[m_head].start - m_ramp / 2 <= t) {
            takeOver(m_queue[m_head]);
            m_head = (m_head + 1) % kCapacity;
            --m_size;
        }
        followTone(m_pos);
        // The same samples as below with a gain of 1, without working the gain out for each.
        if (const std::size_t plateau = plateauRun(room); plateau > 0) {
            for (std::size_t j = 0; j < plateau; ++j)
                out[k + j] = static_cast<float>(kAmplitude * 1.0 * oscillatorSine(phaseAt(m_pos + static_cast<std::int64_t>(j))));
            m_pos += static_cast<std::int64_t>(plateau);
            k += plateau;
            continue;
        }
        const double gain = std::max(gainOf(m_current, t), gainOf(m_previous, t));
        out[k] = gain > 0 ? static_cast<float>(kAmplitude * gain * oscillatorSine(phaseAt(m_pos))) : 0.0f;
        ++k;
        ++m_pos;
    }
}

}  // namespace sound
