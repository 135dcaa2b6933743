#pragma once
// The sound the server voice hands to its server, rendered on the stream's own sample timeline
// in blocks, with the synthesizer as it stood at the start of each block lately written: a note
// that changes sound already handed over renders again from the block its rise falls in. Plain
// samples in and out; the server is the caller's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sound/tone_synth.h"

namespace sound {

class RenderedQueue {
public:
    static constexpr std::size_t kBlockFrames = 240;  // 5 ms at 48 kHz

    // Remembers the last `blocks` blocks; hands over at most `largestPiece` frames at once.
    RenderedQueue(double sampleRate, std::size_t blocks, std::size_t largestPiece);

    ToneSynth& synth() { return m_synth; }
    const ToneSynth& synth() const { return m_synth; }
    // Timeline index of the next sample not handed over yet.
    std::int64_t written() const { return m_written; }

    // A piece is `frames` (the library's block of shared memory), in whole blocks, at least one
    // and no more than the largest piece.
    void setPieceFrames(std::size_t frames);
    std::size_t pieceFrames() const { return m_pieceFrames; }

    // A new stream: its timeline starts at zero.
    void reset();

    // Back to the start of the block that `rise` falls in, with the synthesizer as it stood
    // there; the block's start, or nothing if that block is no longer remembered.
    std::optional<std::int64_t> rewind(std::int64_t rise);

    // Renders from written() on until `end` is reached (in whole blocks), a piece at a time, and
    // hands each piece's samples from `sendFrom` on to `send(at, samples, frames)`: those before
    // it the server holds already. Stops after a piece for which `send` returns false.
    template <class Send>
    void renderTo(std::int64_t end, std::int64_t sendFrom, Send&& send) {
        while (m_written < end) {
            const std::int64_t from = m_written;
            std::size_t frames = 0;
            while (m_written < end && frames + kBlockFrames <= m_pieceFrames) {
                m_checkpoints[blockOf(m_written)] = m_synth;
                m_synth.render(m_scratch.data() + frames, kBlockFrames);
                frames += kBlockFrames;
                m_written = m_synth.position();
            }
            const auto skip = static_cast<std::size_t>(
                std::clamp<std::int64_t>(sendFrom - from, 0, static_cast<std::int64_t>(frames)));
            if (frames != skip && !send(from + static_cast<std::int64_t>(skip), m_scratch.data() + skip, frames - skip))
                return;
        }
    }

private:
    std::size_t blockOf(std::int64_t sample) const {
        return static_cast<std::size_t>(sample / static_cast<std::int64_t>(kBlockFrames)) % m_checkpoints.size();
    }

    double m_rate;
    ToneSynth m_synth;
    std::vector<ToneSynth> m_checkpoints;
    std::vector<float> m_scratch;
    std::size_t m_pieceFrames = kBlockFrames;
    std::int64_t m_written = 0;
};

}  // namespace sound
