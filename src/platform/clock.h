#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, 32 bits: wraps after about 49.7 days, so
// elapsed times are always taken as a difference modulo 2^32.
using Millis = std::uint32_t;

inline Millis elapsedSince(Millis start, Millis now) { return now - start; }

struct Clock {
    virtual ~Clock() = default;
    virtual Millis now() = 0;                 // GetCurrentTime
    virtual void idle(Millis remaining) = 0;  // called while polling; may sleep, never past the deadline
};

// The real clock: a steady clock truncated to 32-bit milliseconds.
class SteadyClock final : public Clock {
public:
    Millis now() override;
    // Sleeps up to the millisecond tick at which `remaining` will have run out, so a
    // playback does not keep a core busy between elements.
    void idle(Millis remaining) override;

private:
    Millis m_last = 0;
};

Clock& systemClock();

}  // namespace platform
