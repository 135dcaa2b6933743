#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "practice/clock_seeded_letters.h"

namespace {

using practice::ClockSeededLetters;

constexpr int kLetters = 26;
constexpr int kDraws = 26 * 4000;
// Upper 1e-6 tail of chi-square with 25 degrees of freedom is about 74: a fair generator
// exceeds 75 less than once in a million runs, while a missing letter alone adds about 4000.
constexpr double kChiSquareBound = 75.0;

// Draws as the self-tests do: a reseed before every letter.
std::array<int, kLetters> countDraws(ClockSeededLetters& source, int& outOfRange) {
    std::array<int, kLetters> counts{};
    outOfRange = 0;
    for (int i = 0; i < kDraws; ++i) {
        source.reseed();
        const int n = source.draw();
        if (n < 0 || n >= kLetters) ++outOfRange;
        else ++counts[static_cast<std::size_t>(n)];
    }
    return counts;
}

double chiSquare(const std::array<int, kLetters>& counts) {
    const double expected = double(kDraws) / kLetters;
    double sum = 0;
    for (int c : counts) sum += (c - expected) * (c - expected) / expected;
    return sum;
}

TEST(ClockSeededLetters, ReseededAtEveryDrawAllLettersComeUniformly) {
    std::uint64_t tick = 1'700'000'000'000'000'000ull;
    struct Case { const char* clock; ClockSeededLetters source; };
    Case cases[] = {
        {"the high-resolution clock", ClockSeededLetters{}},
        // Readings one tick apart: the closest two clicks can ever be.
        {"consecutive ticks", ClockSeededLetters{[&] { return tick++; }}},
    };
    for (auto& c : cases) {
        int outOfRange = 0;
        const auto counts = countDraws(c.source, outOfRange);
        EXPECT_EQ(outOfRange, 0) << c.clock;
        for (int n = 0; n < kLetters; ++n) EXPECT_GT(counts[std::size_t(n)], 0) << c.clock << ": letter " << n;
        EXPECT_LT(chiSquare(counts), kChiSquareBound) << c.clock;
    }
}

TEST(ClockSeededLetters, EachReseedStartsFromTheClockReading) {
    std::uint64_t reading = 5'000'000'123ull;
    ClockSeededLetters source{[&] { return reading; }};
    auto sequence = [&] {
        source.reseed();
        std::vector<int> letters;
        for (int i = 0; i < 30; ++i) letters.push_back(source.draw());
        return letters;
    };
    const auto first = sequence();
    EXPECT_EQ(sequence(), first);  // same reading, same letters: the seed is the clock
    reading += 1;
    EXPECT_NE(sequence(), first);  // one tick later, another question
}

}  // namespace
