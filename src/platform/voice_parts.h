#pragma once
// What the program's two sound voices share: the note as it crosses from the UI thread to the
// audio thread, the stamp's way onto the steady clock, and the counters they publish.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "platform/clock.h"
#include "platform/sound_voice.h"
#include "platform/voice_stats.h"

namespace platform::voice_parts {

constexpr double kSampleRate = 48000.0;
constexpr int kVoice = 1;  // the one voice the player sets

inline double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A note on its way to the audio thread.
struct Message {
    Millis at;
    Note note;
};

// Stamps are 32-bit milliseconds that wrap: the steady-clock second a stamp means, unwrapped
// around `now` (steady seconds).
inline double stampSeconds(Millis at, double now) {
    const auto nowMs = static_cast<std::int64_t>(std::floor(now * 1000.0));
    return static_cast<double>(nowMs + static_cast<std::int32_t>(at - static_cast<Millis>(nowMs))) / 1000.0;
}

// The note SetVoiceSound describes, kept on the UI thread until StartSound sends it.
struct PendingNote {
    Note note;
    bool playerVoice = false;  // any other voice number sounds nothing
    void set(int voice, std::uint32_t hzFixed16, int counts) {
        playerVoice = voice == kVoice;
        note = noteOf(hzFixed16, counts);
    }
    Message at(Millis stamp) const { return Message{stamp, note}; }
};

// Published by the audio thread, read by anyone.
struct Counters {
    std::atomic<std::uint64_t> notes{0}, late{0}, dropped{0}, callbacks{0}, underflows{0}, rewrites{0};
    std::atomic<int> resyncs{0};
    std::atomic<double> outputLatencyMs{0};

    static void add(std::atomic<std::uint64_t>& c, std::uint64_t n = 1) { c.fetch_add(n, std::memory_order_relaxed); }
    VoiceStats snapshot() const {
        VoiceStats st;
        st.notes = notes.load();
        st.late = late.load();
        st.dropped = dropped.load();
        st.callbacks = callbacks.load();
        st.underflows = underflows.load();
        st.rewrites = rewrites.load();
        st.resyncs = resyncs.load();
        st.outputLatencyMs = outputLatencyMs.load();
        return st;
    }
};

// Waits in short sleeps until `done()` or `gaveUp()` holds or the time is up: the audio thread
// may not lock, so it cannot signal. True only if done.
template <typename Done, typename GaveUp>
bool pollUntil(Done done, GaveUp gaveUp, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (gaveUp() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace platform::voice_parts
