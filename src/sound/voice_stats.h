#pragma once
#include <cstdint>

namespace sound {

// What a sound voice did, for measurements and tests.
struct VoiceStats {
    std::uint64_t notes = 0;       // taken by the audio thread
    std::uint64_t late = 0;        // handed over early, yet too late for their rise
    std::uint64_t dropped = 0;     // lost to a full queue
    std::uint64_t callbacks = 0;   // times the audio thread filled the output
    std::uint64_t underflows = 0;  // times the output ran dry
    std::uint64_t rewrites = 0;    // notes placed into sound already queued
    std::uint64_t shifts = 0;      // handed over at their moment and too late: moved with all that follows
    std::uint64_t withdrawn = 0;   // handed over early, then taken back before they sounded
    std::uint64_t keptBack = 0;    // asked back too late: they had begun to sound, and were left whole
    int resyncs = 0;
    double outputLatencyMs = 0;
    bool realtime = false;  // the audio thread runs at real-time priority
};

}  // namespace sound
