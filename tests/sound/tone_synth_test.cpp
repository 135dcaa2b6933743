#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sound/tone_synth.h"

namespace {

using sound::keyingEnvelope;
using sound::ToneSynth;

constexpr double kRate = 48000.0;
constexpr double kPi = std::numbers::pi;
constexpr double kSamplesPerMs = kRate / 1000.0;

struct Scheduled { double start; double hz; int counts; };

// As the voices hand it over: in the interface's 16.16 hertz and 3 ms counts, converted.
sound::Note note(double hz, int counts) { return sound::noteOf(static_cast<std::uint32_t>(hz * 65536), counts); }

std::vector<float> render(const std::vector<Scheduled>& notes, std::size_t total, std::size_t buffer) {
    ToneSynth synth(kRate);
    for (const auto& n : notes) synth.schedule(n.start, note(n.hz, n.counts));
    std::vector<float> out(total);
    for (std::size_t at = 0; at < total; at += buffer) synth.render(out.data() + at, std::min(buffer, total - at));
    return out;
}

// Phase of A sin(w n + phase) fitted over [from, to): the signal must be a steady tone there.
double fitPhase(const std::vector<float>& x, double hz, std::size_t from, std::size_t to) {
    const double w = 2 * kPi * hz / kRate;
    // Least squares for x = a sin + b cos; then a = R cos(phase), b = R sin(phase).
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double s = std::sin(w * static_cast<double>(n)), c = std::cos(w * static_cast<double>(n));
        ss += s * s; sc += s * c; cc += c * c; xs += x[n] * s; xc += x[n] * c;
    }
    const double det = ss * cc - sc * sc;
    return std::atan2((ss * xc - sc * xs) / det, (cc * xs - sc * xc) / det);
}

double wrapped(double a) { return std::remainder(a, 2 * kPi); }

// Largest difference between the rendered samples and the ideal keyed sine over [from, to).
double errorAgainstIdeal(const std::vector<float>& x, double hz, double phase, double start, double end,
                         std::size_t from, std::size_t to) {
    const double w = 2 * kPi * hz / kRate;
    double worst = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double t = static_cast<double>(n);
        const double ideal = ToneSynth::kAmplitude * keyingEnvelope(t, start, end, ToneSynth::kRampMs * kSamplesPerMs) *
                             std::sin(w * t + phase);
        worst = std::max(worst, std::abs(x[n] - ideal));
    }
    return worst;
}

TEST(KeyingEnvelope, HalfAmplitudeAtTheNominalEdgesAndA295MsRise) {
    const double start = 10, end = 49;  // ms: a 13-count dot
    EXPECT_DOUBLE_EQ(keyingEnvelope(start, start, end, 5), 0.5);
    EXPECT_DOUBLE_EQ(keyingEnvelope(end, start, end, 5), 0.5);
    EXPECT_EQ(keyingEnvelope(start - 2.5, start, end, 5), 0.0);
    EXPECT_EQ(keyingEnvelope(start + 2.5, start, end, 5), 1.0);
    EXPECT_EQ(keyingEnvelope(end + 2.5, start, end, 5), 0.0);
    // 10 % and 90 % points of a raised cosine: acos(0.8) and acos(-0.8) over pi, times the ramp.
    auto crossing = [&](double level) {
        double lo = start - 2.5, hi = start + 2.5;
        for (int k = 0; k < 60; ++k) {
            const double mid = (lo + hi) / 2;
            (keyingEnvelope(mid, start, end, 5) < level ? lo : hi) = mid;
        }
        return lo;
    };
    EXPECT_NEAR(crossing(0.9) - crossing(0.1), 2.952, 0.001);
}

TEST(ToneSynth, RendersTheKeyedSineAtItsExactSampleWithTheRightFrequency) {
    for (const double hz : {333.0, 667.0, 1000.0}) {
        const double start = 1000.25, counts = 13;  // a fractional start is kept, not rounded
        const double end = start + counts * 3 * kSamplesPerMs;
        const auto x = render({{start, hz, 13}}, 4000, 256);
        const double phase = fitPhase(x, hz, 1300, 2700);
        EXPECT_LT(errorAgainstIdeal(x, hz, phase, start, end, 0, x.size()), 1e-5) << hz;
    }
}

TEST(ToneSynth, TheOutputDoesNotDependOnBufferSizes) {
    const std::vector<Scheduled> notes{{500, 667, 13}, {4244, 667, 39}, {10000, 1, 39}, {14000.5, 333, 13}};
    const auto reference = render(notes, 20000, 20000);
    for (const std::size_t buffer : {1u, 7u, 104u, 256u, 1023u}) EXPECT_EQ(render(notes, 20000, buffer), reference) << buffer;
}

TEST(ToneSynth, TheSineRunsOnUnbrokenThroughMinutesOfSilence) {
    // Two dots some 87 s apart: the second is the first one's sine carried on, to the sample,
    // however the buffers fall.
    const double first = 500, second = (1 << 22) + 1500.5, dot = 13 * 3 * kSamplesPerMs;
    const std::vector<Scheduled> dots{{first, 667, 13}, {second, 667, 13}};
    const std::size_t total = (1 << 22) + 4000;
    const auto whole = render(dots, total, total);
    EXPECT_EQ(render(dots, total, 1023), whole);
    const double phase = fitPhase(whole, 667, 700, 2200);
    const auto from = static_cast<std::size_t>(second) - 500;
    EXPECT_LT(errorAgainstIdeal(whole, 667, phase, second, second + dot, from, total), 1e-5);
}

TEST(ToneSynth, OneSineRunsThroughConsecutiveNotesAndBufferBoundaries) {
    // Same frequency: both tones and the gap are one unbroken oscillator.
    const double a = 600, b = 600 + 78 * kSamplesPerMs;
    const auto same = render({{a, 667, 13}, {b, 667, 13}}, 8000, 100);
    const double p1 = fitPhase(same, 667, 1000, 2000), p2 = fitPhase(same, 667, 5000, 6000);
    EXPECT_NEAR(wrapped(p1 - p2), 0.0, 1e-5);

    // A change of frequency keeps the phase: the second sine starts where the first one was.
    const auto change = render({{a, 667, 13}, {b, 1000, 13}}, 8000, 100);
    const double w1 = 2 * kPi * 667 / kRate, w2 = 2 * kPi * 1000 / kRate;
    const double q1 = fitPhase(change, 667, 1000, 2000), q2 = fitPhase(change, 1000, 5000, 6000);
    const double s = std::ceil(b - ToneSynth::kRampMs * kSamplesPerMs / 2);  // where the new tone takes over
    EXPECT_NEAR(wrapped(w1 * s + q1 - (w2 * s + q2)), 0.0, 1e-5);
}

TEST(ToneSynth, AOneHertzNoteIsSilence) {
    const auto x = render({{500, 1, 201}, {40000, 667, 13}}, 39000, 512);
    for (const float v : x) ASSERT_EQ(v, 0.0f);
    // A rest after a tone leaves the tone as it was.
    const std::vector<Scheduled> tone{{500, 667, 13}};
    const auto withRest = render({{500, 667, 13}, {500 + 78 * kSamplesPerMs, 1, 39}}, 9000, 512);
    EXPECT_EQ(withRest, render(tone, 9000, 512));
}

TEST(ToneSynth, ANoteArrivingWhileAToneSoundsTakesOverWithoutAClick) {
    const double start = 500, next = 500 + 20 * kSamplesPerMs;  // inside a 39-ms dot
    const auto x = render({{start, 667, 13}, {next, 667, 13}}, 6000, 256);
    const double w = 2 * kPi * 667 / kRate;
    double worstStep = 0, lowest = 1;
    const double phase = fitPhase(x, 667, 1000, 1400);
    for (std::size_t n = 1; n < x.size(); ++n) worstStep = std::max(worstStep, double(std::abs(x[n] - x[n - 1])));
    for (std::size_t n = 700; n < 2400; ++n) {
        const double s = std::sin(w * double(n) + phase);
        if (std::abs(s) > 0.5) lowest = std::min(lowest, x[n] / (ToneSynth::kAmplitude * s));
    }
    EXPECT_LT(worstStep, ToneSynth::kAmplitude * w * 1.05);  // never steeper than the sine itself
    EXPECT_GT(lowest, 0.8);                                  // no dip into a gap
    // And the new note ends where it should: silent half a ramp after its nominal end.
    const std::size_t after = static_cast<std::size_t>(next + 39 * kSamplesPerMs + 2.5 * kSamplesPerMs) + 1;
    for (std::size_t n = after; n < x.size(); ++n) ASSERT_EQ(x[n], 0.0f);
}

TEST(ToneSynth, ALateNoteSoundsWholeFromNowAndIsCounted) {
    ToneSynth synth(kRate);
    std::vector<float> x(4000);
    synth.render(x.data(), 1000);
    synth.schedule(900, note(667, 13));  // its rise should have begun 220 samples ago
    synth.render(x.data() + 1000, 3000);
    EXPECT_EQ(synth.lateNotes(), 1u);
    const double start = 1000 + 2.5 * kSamplesPerMs, end = start + 39 * kSamplesPerMs;
    const double phase = fitPhase(x, 667, 1400, 2700);
    EXPECT_LT(errorAgainstIdeal(x, 667, phase, start, end, 0, x.size()), 1e-5);
}

TEST(ToneSynth, NotesDroppedFromAStartOnLeaveTheSoundAsIfNeverQueued) {
    // Three dots; the queue is cut at the second one's start, once before anything rendered and
    // once while the first one sounds: the output is the first dot alone, sample for sample.
    const double gap = 78 * kSamplesPerMs;
    const std::vector<Scheduled> dots{{500, 667, 13}, {500 + gap, 667, 13}, {500 + 2 * gap, 667, 13}};
    const auto alone = render({dots[0]}, 16000, 480);
    for (const std::size_t renderedFirst : {std::size_t{0}, std::size_t{1200}}) {
        ToneSynth synth(kRate);
        for (const auto& n : dots) synth.schedule(n.start, note(n.hz, n.counts));
        std::vector<float> x(16000);
        synth.render(x.data(), renderedFirst);
        EXPECT_EQ(synth.dropFrom(dots[1].start - 0.5), 2u);
        if (renderedFirst > 0) {
            EXPECT_EQ(synth.dropFrom(dots[0].start - 0.5), 0u) << "a note that sounds stays";
        }
        synth.render(x.data() + renderedFirst, x.size() - renderedFirst);
        EXPECT_EQ(x, alone) << renderedFirst;
    }
}

}  // namespace
