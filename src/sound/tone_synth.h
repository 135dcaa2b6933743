#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "sound/sound_voice.h"

namespace sound {

// Gain of a keyed tone at time t (any unit, the same for all arguments): a raised-cosine rise
// of length `ramp` centred on `start` and a raised-cosine fall centred on `end`, so the tone is
// at half amplitude exactly at its nominal edges and its length at half amplitude is end - start.
double keyingEnvelope(double t, double start, double end, double ramp);

// Turns notes into mono float samples. Pure and allocation-free, so the audio callback can own
// one: notes are placed on the renderer's own sample timeline (sample 0 is the first sample it
// ever rendered), which keeps their placement independent of how the output is cut into buffers.
class ToneSynth {
public:
    static constexpr double kRampMs = 5.0;
    static constexpr float kAmplitude = 0.5f;  // leaves headroom for the server's mixing
    static constexpr std::size_t kCapacity = 64;

    explicit ToneSynth(double sampleRate);

    // Queues a note whose nominal start is at `startSample` (fractional) on the sample timeline.
    // Notes must come in order of start. A note whose rise should already have begun is moved to
    // start as soon as it can, whole. Returns false when the queue is full and the note was dropped.
    bool schedule(double startSample, const Note& note);

    // Takes every queued note that starts at or after `startSample` back out of the queue; notes
    // that have begun to sound stay. Returns how many were taken.
    std::size_t dropFrom(double startSample);

    void render(float* out, std::size_t frames);

    std::int64_t position() const { return m_pos; }  // timeline index of the next sample rendered
    double sampleRate() const { return m_rate; }
    double rampSamples() const { return m_ramp; }
    std::uint64_t lateNotes() const { return m_late; }

private:
    struct Queued {
        double start = 0;
        double end = 0;
        double hz = 0;
        bool audible = false;
    };
    double gainOf(const Queued& n, double t) const;
    std::size_t quietRun(std::size_t frames) const;
    std::size_t plateauRun(std::size_t frames) const;
    void takeOver(const Queued& next);
    void followTone(std::int64_t t);
    double phaseAt(std::int64_t pos) const;
    void moveAnchor();

    // How far the phase's anchor moves at a time: some 87 s of samples.
    static constexpr std::int64_t kAnchorSpan = std::int64_t{1} << 22;

    double m_rate;
    double m_ramp;
    std::int64_t m_pos = 0;
    double m_step = 0;          // phase advance per sample of the sounding frequency
    std::int64_t m_anchorPos = 0;  // the phase is m_anchorPhase there, and runs on at m_step
    double m_anchorPhase = 0;   // radians, in [0, 2pi)
    Queued m_current;
    Queued m_previous;        // still fading out after a newer note took over
    std::array<Queued, kCapacity> m_queue{};
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    std::uint64_t m_late = 0;
};

}  // namespace sound
