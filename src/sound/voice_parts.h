#pragma once
// What the program's two sound voices share: the note as it crosses from the UI thread to the
// audio thread, the stamp's way onto the steady clock, what the audio side publishes, and the
// voices' whole UI-thread side. Each voice adds only what talks to its library.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "platform/clock.h"
#include "sound/sound_voice.h"
#include "sound/spsc_ring.h"
#include "sound/voice_stats.h"

namespace sound::voice_parts {

constexpr double kSampleRate = 48000.0;
// How early the player may hand a note over: the voice keeps it until it is due, so a stall of
// the program shorter than this plus the slack goes unheard. The player decides each character
// that much before its moment (it yields that early) and shows it at its moment. A voice that
// sounds a play's first note sooner than its stamp says, moving the play with it, asks for that
// much more lead, so that the notes after it keep this much.
constexpr Millis kLeadMs = 50;
// What a voice reports until its stream has settled its own figures.
constexpr double kDelayBeforeReadyMs = 120.0;
constexpr Millis kSlackBeforeReady = 5;

inline double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A note on its way to the audio thread, or the word to take back the notes from `at` on.
struct Message {
    Millis at;
    Note note;
    bool withdraw = false;
};

// Stamps are 32-bit milliseconds that wrap: the steady-clock second a stamp means, unwrapped
// around `now` (steady seconds).
inline double stampSeconds(Millis at, double now) {
    const auto nowMs = static_cast<std::int64_t>(std::floor(now * 1000.0));
    return static_cast<double>(nowMs + static_cast<std::int32_t>(at - static_cast<Millis>(nowMs))) / 1000.0;
}

// Published by the audio thread, read by anyone.
struct Counters {
    std::atomic<std::uint64_t> notes{0}, late{0}, dropped{0}, callbacks{0}, underflows{0}, rewrites{0}, shifts{0},
        withdrawn{0}, keptBack{0};
    std::atomic<int> resyncs{0};
    std::atomic<double> outputLatencyMs{0};
    std::atomic<bool> realtime{false};

    static void add(std::atomic<std::uint64_t>& c, std::uint64_t n = 1) { c.fetch_add(n, std::memory_order_relaxed); }
    VoiceStats snapshot() const {
        VoiceStats st;
        st.notes = notes.load();
        st.late = late.load();
        st.dropped = dropped.load();
        st.callbacks = callbacks.load();
        st.underflows = underflows.load();
        st.rewrites = rewrites.load();
        st.shifts = shifts.load();
        st.withdrawn = withdrawn.load();
        st.keptBack = keptBack.load();
        st.resyncs = resyncs.load();
        st.outputLatencyMs = outputLatencyMs.load();
        st.realtime = realtime.load();
        return st;
    }
};

// The part of a voice's audio side that the UI thread sees: the notes on their way, the
// counters, and the delays the stream settled on.
struct AudioShared {
    SpscRing<Message, 256> queue;
    Counters counters;
    std::atomic<bool> ready{false};     // notes are placed; a lost stream takes it back
    std::atomic<bool> wasReady{false};  // was ready once: a stream lost later is not waited for
    std::atomic<double> totalDelayMs{kDelayBeforeReadyMs};
    std::atomic<Millis> slackMs{kSlackBeforeReady};
    std::atomic<Millis> handOverLeadMs{kLeadMs};
    std::atomic<Millis> withdrawMs{kLeadMs};  // until settled, no note is taken back

    // The audio thread knows its path now: from here on a note sounds `totalMs` after its stamp,
    // and may come `slack` late, or `lead` early; one handed over early can be taken back up to
    // `withdrawBy` before its stamp.
    void settle(double totalMs, double slack, double outputLatencyMs, Millis lead, Millis withdrawBy) {
        totalDelayMs.store(totalMs, std::memory_order_relaxed);
        slackMs.store(static_cast<Millis>(slack), std::memory_order_relaxed);
        handOverLeadMs.store(lead, std::memory_order_relaxed);
        withdrawMs.store(withdrawBy, std::memory_order_relaxed);
        counters.outputLatencyMs.store(outputLatencyMs, std::memory_order_relaxed);
        ready.store(true, std::memory_order_release);
        wasReady.store(true);
    }
};

}  // namespace sound::voice_parts

namespace sound {

// The UI-thread side of both voices: the note SetVoiceSound describes, kept until StartSound
// queues it; the first note's wait for a stream that is still starting; the delays and counters
// the audio side publishes. A voice gives it its audio side's shared part while it is open.
class StreamVoice : public SoundVoice {
public:
    // How long the first note may wait for a stream that is still starting.
    static constexpr std::chrono::milliseconds kOpenWait{1500};

    StreamVoice() = default;
    StreamVoice(const StreamVoice&) = delete;  // a voice owns its stream
    StreamVoice& operator=(const StreamVoice&) = delete;

    void setVoiceSound(int voice, std::uint32_t hzFixed16, int counts) final;
    void startSound(Millis at) final;
    Millis playoutDelay() const final;
    Millis leadTime() const final;
    void withdraw(Millis from) final;
    Millis withdrawBy() const final;
    virtual bool failed() const = 0;  // every call is silent

    // For measurements and tests.
    bool waitUntilReady(std::chrono::milliseconds timeout);  // false if it failed or timed out
    bool ready() const;
    double totalDelayMs() const;  // from a note's stamp to its nominal start
    VoiceStats stats() const;

protected:
    virtual voice_parts::AudioShared* core() const = 0;  // null while closed
    virtual bool gaveUp() const { return failed(); }    // waiting for the stream is no use
    virtual void noteQueued() {}                        // a note is on its way: wake the audio side
    void forgetFirstNote() { m_waited = false; }        // closed: the next first note may wait again

private:
    void send(const voice_parts::Message& m);  // to the audio side, which it wakes
    Note m_note;
    bool m_playerVoice = false;  // any other voice number sounds nothing
    bool m_waited = false;       // the first note waited for the stream already
};

}  // namespace sound
