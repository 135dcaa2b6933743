#include "practice/clock_seeded_letters.h"

#include <chrono>

namespace practice {

namespace {

constexpr int kLetters = 26;

std::uint64_t highResolutionTicks() {
    return static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

ClockSeededLetters::ClockSeededLetters(Ticks ticks) : m_ticks(ticks ? std::move(ticks) : Ticks(highResolutionTicks)) {
    reseed();
}

void ClockSeededLetters::reseed() {
    // All 64 bits of the reading go through seed_seq's mixing, so readings that differ only in
    // their lowest bits (two clicks moments apart) still start unrelated sequences.
    const std::uint64_t t = m_ticks();
    std::seed_seq seed{static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(t >> 32)};
    m_engine.seed(seed);
}

int ClockSeededLetters::draw() {
    return std::uniform_int_distribution<int>(0, kLetters - 1)(m_engine);
}

}  // namespace practice
