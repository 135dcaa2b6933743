#pragma once
// What a recording of a voice holds: its tones and their pitch, as the voice tests hear them.
#include <algorithm>
#include <vector>

#include "analysis.h"

namespace voice_checks {

constexpr double kRate = 48000;
constexpr double kEdgeMs = 2.95;  // 10-90 % of the 5 ms raised-cosine edge

struct Heard {
    std::vector<bench::Tone> tones;
    bench::FrequencyFit frequency;
};

inline Heard listen(const std::vector<float>& samples) {
    const auto z = bench::analyticSignal(samples);
    const auto env = bench::magnitude(z);
    Heard h;
    if (std::all_of(env.begin(), env.end(), [](double v) { return v < 1e-4; })) return h;  // nothing heard
    h.tones = bench::findTones(env, bench::plateauLevel(env));
    h.frequency = bench::fitFrequency(z, h.tones, kRate);
    return h;
}

}  // namespace voice_checks
