#pragma once
#include <cstdint>

namespace engine {

// The keying timing, always derived together from the dot length u (in 3 ms sound counts):
// tone lengths in counts, waits in milliseconds from the start of a tone to the next step.
struct Timing {
    std::int16_t DotLength;
    std::int16_t DashLength;
    std::int16_t RestLength;
    std::int16_t DotWait;
    std::int16_t DashWait;
    std::int16_t LetterWait;
    std::int16_t RestWait;

    static constexpr Timing fromDotLength(std::int16_t u) {
        return Timing{u,
                      static_cast<std::int16_t>(3 * u),
                      static_cast<std::int16_t>(3 * u),
                      static_cast<std::int16_t>(6 * u),
                      static_cast<std::int16_t>(12 * u),
                      static_cast<std::int16_t>(9 * u),
                      static_cast<std::int16_t>(21 * u)};
    }
    friend constexpr bool operator==(const Timing&, const Timing&) = default;
};

// One element of a character's code as it sounds: a dot, a dash, or anything else (the blank of
// the word-space entry), which is a rest.
struct Element {
    int length;  // tone length, in counts
    int wait;    // ms from the start of its note to the next step
    bool rest;   // sounded as an inaudible note
    friend constexpr bool operator==(const Element&, const Element&) = default;
};

constexpr Element elementOf(char element, const Timing& t) {
    if (element == '.') return {t.DotLength, t.DotWait, false};
    if (element == '-') return {t.DashLength, t.DashWait, false};
    return {t.RestLength, t.RestWait, true};
}

// The base value u of each speed option (index 1 to 4: 5, 10, 15, 20 wpm). Fixed constants,
// not computed from the words-per-minute figures.
constexpr std::int16_t kDotLengthOfOption[5] = {0, 67, 33, 19, 13};
constexpr int kSpeedOptions = 4;

// The values at load, before any stored setting is applied: those of option 1.
constexpr Timing kLoadTiming = Timing::fromDotLength(kDotLengthOfOption[1]);
constexpr int kLoadToneFrequency = 1000;

}  // namespace engine
