#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
using Steady = std::chrono::steady_clock;
}

Millis SteadyClock::now() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch());
    m_last = static_cast<Millis>(static_cast<std::uint64_t>(ms.count()));
    return m_last;
}

void SteadyClock::idle(Millis remaining) {
    if (remaining == 0) return;
    // Rebuild the full 64-bit time of the tick that ends the wait from the last reading.
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch()).count();
    const auto base = nowMs - static_cast<std::int64_t>(static_cast<Millis>(static_cast<std::uint64_t>(nowMs) - m_last));
    const Steady::time_point deadline{std::chrono::milliseconds(base + remaining)};
    std::this_thread::sleep_until(deadline);
}

Clock& systemClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace platform
