#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "harness/morse_ear.h"

namespace e2e {
namespace {

constexpr int kRate = 48000;

// Keys a sine as the program does: elements of one or three units, one unit apart, characters
// four units apart ("." "-" and ' ' between characters), 5 ms raised-cosine edges centred on
// the nominal edges (so each tone takes 5 ms of the silence after it).
struct Keyer {
    double unitMs;
    double hz;
    std::vector<float> samples = std::vector<float>(kRate / 5, 0.0f);  // 200 ms of silence first

    void silence(double ms) { samples.resize(samples.size() + static_cast<std::size_t>(ms * kRate / 1000), 0.0f); }
    void tone(double ms) {
        const auto n = static_cast<std::size_t>((ms + 5) * kRate / 1000);
        const double ramp = 0.005 * kRate;
        for (std::size_t i = 0; i < n; ++i) {
            double g = 1;
            const double d = std::min<double>(i, n - i);
            if (d < ramp) g = 0.5 - 0.5 * std::cos(std::numbers::pi * d / ramp);
            samples.push_back(static_cast<float>(0.5 * g * std::sin(2 * std::numbers::pi * hz * i / kRate)));
        }
    }
    void send(const std::string& codes) {
        for (const char c : codes) {
            if (c == ' ') silence(3 * unitMs);
            else if (c == '/') silence(10 * unitMs);
            else {
                tone(c == '.' ? unitMs : 3 * unitMs);
                silence(unitMs - 5);
            }
        }
        silence(10 * unitMs);
    }
    Hearing hearing() const { return hear(findTones(millisecondPeaks(samples, kRate), samples, kRate), unitMs); }
};

TEST(E2eMorseEar, HearsCharactersWordsSpeedAndPitch) {
    struct Case { double unitMs; double hz; };
    for (const Case c : {Case{39, 1000}, Case{57, 667}, Case{99, 333}}) {
        Keyer k{c.unitMs, c.hz};
        k.send(".... .. / --... ...--");
        const Hearing h = k.hearing();
        EXPECT_EQ(h.text(), "HI 73") << c.unitMs << " ms: " << h.timing();
        const Keying m = measure(h);
        EXPECT_NEAR(m.dotMs, c.unitMs, 2);
        EXPECT_NEAR(m.dashMs, 3 * c.unitMs, 2);
        EXPECT_NEAR(m.hz, c.hz, 2);
    }
}

TEST(E2eMorseEar, ATonePartlyRecordedAtTheEndIsNotYetHeard) {
    Keyer k{57, 667};
    k.send("-");
    k.tone(40);
    EXPECT_EQ(k.hearing().tones.size(), 1u);
}

TEST(E2eMorseEar, AToneInterruptedBySilenceIsStillOneElement) {
    // The stream ran dry for a moment: the rest of the tone comes late.
    for (const double dropMs : {4.0, 25.0, 41.0}) {
        Keyer k{57, 667};
        k.send(".-. ");
        k.tone(43);
        k.silence(dropMs);
        k.tone(14);
        k.silence(600);
        k.tone(100);
        k.silence(dropMs);
        k.tone(71);
        k.silence(600);
        const Hearing h = k.hearing();
        EXPECT_EQ(h.letters(), "RET") << dropMs << " ms: " << h.timing();
    }
}

TEST(E2eMorseEar, WholeElementsCloseTogetherAreNotJoined) {
    Keyer k{57, 667};
    k.send("..- .-");
    EXPECT_EQ(k.hearing().letters(), "UA");
}

TEST(E2eMorseEar, WhatIsExpectedFromAText) {
    EXPECT_EQ(expectedHearing("Hi 73"), "HI 73");
    EXPECT_EQ(expectedHearing("  HI\r\n  OK\r\n"), "HI\r OK\r");
    EXPECT_EQ(expectedHearing("a\x01 b"), "A B");
}

}  // namespace
}  // namespace e2e
