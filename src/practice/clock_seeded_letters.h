#pragma once
#include <cstdint>
#include <functional>
#include <random>

#include "practice/letter_source.h"

namespace practice {

// The self-tests' real letters: a generator reseeded from a high-resolution clock at every
// question, then one uniform draw over the 26 letters.
class ClockSeededLetters final : public LetterSource {
public:
    using Ticks = std::function<std::uint64_t()>;

    // `ticks` reads the clock; the default is the system's high-resolution clock in its own units.
    explicit ClockSeededLetters(Ticks ticks = {});

    void reseed() override;
    int draw() override;

private:
    Ticks m_ticks;
    std::mt19937 m_engine;
};

}  // namespace practice
