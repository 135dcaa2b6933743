#include "sound/rendered_queue.h"

namespace sound {

RenderedQueue::RenderedQueue(double sampleRate, std::size_t blocks, std::size_t largestPiece)
    : m_rate(sampleRate), m_synth(sampleRate), m_checkpoints(blocks, ToneSynth(sampleRate)),
      m_scratch(std::max(largestPiece / kBlockFrames, std::size_t{1}) * kBlockFrames) {}

void RenderedQueue::setPieceFrames(std::size_t frames) {
    m_pieceFrames = std::clamp(frames / kBlockFrames * kBlockFrames, kBlockFrames, m_scratch.size());
}

void RenderedQueue::reset() {
    m_synth = ToneSynth(m_rate);
    std::fill(m_checkpoints.begin(), m_checkpoints.end(), ToneSynth(m_rate));
    m_written = 0;
}

std::optional<std::int64_t> RenderedQueue::rewind(std::int64_t rise) {
    const auto block = static_cast<std::int64_t>(kBlockFrames);
    const std::int64_t blockStart = rise / block * block;
    const ToneSynth& there = m_checkpoints[blockOf(blockStart)];
    if (there.position() != blockStart) return std::nullopt;
    m_synth = there;
    m_written = blockStart;
    return blockStart;
}

}  // namespace sound
