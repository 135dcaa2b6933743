// The server voice's rendered queue without a server: what goes out in which pieces, and what a
// rewind renders again. 48 kHz, blocks of 240 samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/rendered_queue.h"

namespace {

using sound::RenderedQueue;
constexpr double kRate = 48000.0;
constexpr auto kBlock = static_cast<std::int64_t>(RenderedQueue::kBlockFrames);

struct Piece {
    std::int64_t at;
    std::vector<float> samples;
};

// Renders to `end`, keeping what each piece handed over.
std::vector<Piece> render(RenderedQueue& q, std::int64_t end, std::int64_t sendFrom = 0) {
    std::vector<Piece> pieces;
    q.renderTo(end, sendFrom, [&](std::int64_t at, const float* samples, std::size_t frames) {
        pieces.push_back({at, std::vector<float>(samples, samples + frames)});
        return true;
    });
    return pieces;
}

sound::Note tone(double seconds) { return sound::Note{667.0, seconds, true}; }

TEST(RenderedQueue, GoesOutInPiecesOfWholeBlocksEachFromWhereTheLastEnded) {
    RenderedQueue q(kRate, 64, 10 * RenderedQueue::kBlockFrames);
    q.setPieceFrames(4 * RenderedQueue::kBlockFrames + 100);  // rounded down to whole blocks
    EXPECT_EQ(q.pieceFrames(), 4 * RenderedQueue::kBlockFrames);
    const auto pieces = render(q, 9 * kBlock + 1);  // a sample into the tenth block: all of it
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].at, 0);
    EXPECT_EQ(pieces[1].at, 4 * kBlock);
    EXPECT_EQ(pieces[2].at, 8 * kBlock);
    EXPECT_EQ(pieces[2].samples.size(), 2 * RenderedQueue::kBlockFrames);
    EXPECT_EQ(q.written(), 10 * kBlock);
    q.setPieceFrames(1'000'000);  // no more than the largest piece
    EXPECT_EQ(q.pieceFrames(), 10 * RenderedQueue::kBlockFrames);
}

TEST(RenderedQueue, ARewindRendersTheSameSoundAgainAndSendsOnlyFromWhereItChanges) {
    RenderedQueue q(kRate, 64, 4 * RenderedQueue::kBlockFrames);
    q.setPieceFrames(4 * RenderedQueue::kBlockFrames);
    ASSERT_TRUE(q.synth().schedule(100.0, tone(0.02)));
    const auto first = render(q, 4 * kBlock);
    ASSERT_EQ(first.size(), 1u);

    const std::int64_t rise = 2 * kBlock + 17;
    ASSERT_EQ(q.rewind(rise), 2 * kBlock);
    EXPECT_EQ(q.written(), 2 * kBlock);
    const auto again = render(q, 4 * kBlock, rise);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].at, rise);  // the server holds what comes before the change
    const std::vector<float> tail(first[0].samples.begin() + rise, first[0].samples.end());
    ASSERT_NE(std::count(tail.begin(), tail.end(), 0.0f), static_cast<std::ptrdiff_t>(tail.size()));  // the tone sounds there
    EXPECT_EQ(again[0].samples, tail);  // the synthesizer stood there as it did the first time
}

TEST(RenderedQueue, ABlockNoLongerRememberedCannotBeRewoundTo) {
    RenderedQueue q(kRate, 8, 4 * RenderedQueue::kBlockFrames);
    q.setPieceFrames(4 * RenderedQueue::kBlockFrames);
    render(q, 12 * kBlock);
    EXPECT_EQ(q.rewind(3 * kBlock), std::nullopt);  // its place holds block 11 now
    EXPECT_EQ(q.written(), 12 * kBlock);
    EXPECT_EQ(q.rewind(5 * kBlock + 1), 5 * kBlock);
}

TEST(RenderedQueue, StopsAfterAPieceTheServerDidNotTake) {
    RenderedQueue q(kRate, 64, RenderedQueue::kBlockFrames);
    q.setPieceFrames(RenderedQueue::kBlockFrames);
    int sent = 0;
    q.renderTo(10 * kBlock, 0, [&](std::int64_t, const float*, std::size_t) { return ++sent < 2; });
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(q.written(), 2 * kBlock);
}

}  // namespace
