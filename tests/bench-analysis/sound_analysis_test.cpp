#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis.h"

namespace {

constexpr double kRate = 48000;
constexpr double kUnit = 0.039;  // 20 wpm

// Notes of a text keyed as the player keys it: tone 1 unit or 3, one unit between elements,
// four between letters, fourteen from a letter to the next word.
std::vector<bench::KeyedNote> keyed(const std::vector<std::string>& words, double t0) {
    std::vector<bench::KeyedNote> notes;
    double t = t0;
    for (const auto& word : words) {
        for (const char e : word) {
            if (e == ' ') { t += 3 * kUnit; continue; }  // letter gap: 1 + 3
            const double len = (e == '-' ? 3 : 1) * kUnit;
            notes.push_back({t, t + len});
            t += len + kUnit;
        }
        t += 13 * kUnit;
    }
    return notes;
}

std::vector<bench::Tone> tonesOf(const bench::Signal& x) {
    const auto env = bench::magnitude(bench::analyticSignal(x));
    return bench::findTones(env, bench::plateauLevel(env));
}

TEST(SoundAnalysis, FindsEdgesAtHalfAmplitudeAndTheRaisedCosineRise) {
    for (const double hz : {333.0, 667.0, 1000.0}) {
        const std::vector<bench::KeyedNote> notes{{0.1000, 0.1390}, {0.2170, 0.3340}, {0.40013, 0.43913}};
        const auto tones = tonesOf(bench::idealKeying(notes, hz, kRate, 30000, 0.4));
        ASSERT_EQ(tones.size(), notes.size()) << hz;
        for (std::size_t k = 0; k < notes.size(); ++k) {
            EXPECT_NEAR(tones[k].on / kRate, notes[k].start, 10e-6) << hz;
            EXPECT_NEAR(tones[k].off / kRate, notes[k].end, 10e-6) << hz;
            EXPECT_NEAR(tones[k].rise / kRate, 2.952e-3, 0.05e-3) << hz;
            EXPECT_NEAR(tones[k].fall / kRate, 2.952e-3, 0.05e-3) << hz;
            EXPECT_GT(tones[k].lowest, 0.89);  // 90 % points bound the steady part
        }
    }
}

TEST(SoundAnalysis, ShowsADropoutInsideATone) {
    auto x = bench::idealKeying({{0.1, 0.217}}, 667, kRate, 20000, 0.4);
    for (std::size_t i = 7000; i < 7050; ++i) x[i] *= 0.6f;  // one millisecond down to 60 %: not even a gap
    const auto tones = tonesOf(x);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_LT(tones[0].lowest, 0.65);
}

TEST(SoundAnalysis, ARecordingOfSilenceHoldsNoTones) {
    // A press whose tone never came leaves a recording of zeros: no plateau, and no tones.
    const bench::Signal silence(48000, 0.0f);
    EXPECT_EQ(bench::plateauLevel(bench::magnitude(bench::analyticSignal(silence))), 0.0);
    EXPECT_TRUE(tonesOf(silence).empty());
}

TEST(SoundAnalysis, FrequencyAndPhaseContinuityAcrossTones) {
    const auto notes = keyed({"-.-."}, 0.05);
    const auto x = bench::idealKeying(notes, 667.3, kRate, 40000, 0.4);
    auto z = bench::analyticSignal(x);
    auto fit = bench::fitFrequency(z, bench::findTones(bench::magnitude(z), bench::plateauLevel(bench::magnitude(z))), kRate);
    EXPECT_NEAR(fit.hz, 667.3, 0.01);
    EXPECT_LT(fit.worstPhaseError, 0.01);

    // The third tone restarted at another phase: the fit must show it.
    auto broken = x;
    const auto from = static_cast<std::size_t>((notes[2].start - 0.003) * kRate), to = static_cast<std::size_t>((notes[2].end + 0.003) * kRate);
    const auto shifted = bench::idealKeying({notes[2]}, 667.3, kRate, 40000, 0.4);
    for (std::size_t i = from; i < to; ++i) {
        const double t = static_cast<double>(i) / kRate;
        broken[i] = static_cast<float>(shifted[i] / std::sin(2 * std::numbers::pi * 667.3 * t) *
                                       std::sin(2 * std::numbers::pi * 667.3 * t + 1.5));
        if (!std::isfinite(broken[i])) broken[i] = 0;
    }
    z = bench::analyticSignal(broken);
    fit = bench::fitFrequency(z, bench::findTones(bench::magnitude(z), bench::plateauLevel(bench::magnitude(z))), kRate);
    EXPECT_GT(fit.worstPhaseError, 0.5);
}

TEST(SoundAnalysis, BandLevelsAgainstTheCarrier) {
    bench::Signal x(96000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        x[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 667 * t) + 0.005 * std::sin(2 * std::numbers::pi * 967 * t));
    }
    const auto s = bench::powerSpectrum(x, 16384);
    EXPECT_NEAR(bench::bandLevelDbc(s, kRate, 667, 300, 10), -40, 0.3);
    EXPECT_LT(bench::bandLevelDbc(s, kRate, 667, -300, 10), -90);
    EXPECT_NEAR(bench::strongestBeyondDbc(s, kRate, 667, 250, 2000, 10), -40, 0.3);

    // Hard keying splatters far more than raised-cosine keying of the same timeline.
    const auto notes = keyed({".-.. --- -", "-.-. .--."}, 0.05);
    const std::size_t length = static_cast<std::size_t>((notes.back().end + 0.1) * kRate);
    const auto soft = bench::powerSpectrum(bench::idealKeying(notes, 667, kRate, length, 0.4), 16384);
    bench::Signal hard(length, 0.0f);
    for (const auto& n : notes)
        for (auto i = static_cast<std::size_t>(n.start * kRate); i < static_cast<std::size_t>(n.end * kRate); ++i)
            hard[i] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 667 * static_cast<double>(i) / kRate));
    const auto hardSpectrum = bench::powerSpectrum(hard, 16384);
    EXPECT_GT(bench::bandLevelDbc(hardSpectrum, kRate, 667, 600, 10), bench::bandLevelDbc(soft, kRate, 667, 600, 10) + 15);
}

TEST(SoundAnalysis, DecodesTheKeyedText) {
    const auto x = bench::idealKeying(keyed({".--. .- .-. .. ...", ".--. .- .-. .. ..."}, 0.05), 667, kRate, 230000, 0.4);
    EXPECT_EQ(bench::decode(tonesOf(x)), "PARIS PARIS");
}

}  // namespace
