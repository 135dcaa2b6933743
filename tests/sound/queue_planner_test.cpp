// Where the server voice puts notes in its queue, without a server: positions in samples at
// 48 kHz, half a 5 ms rise = 120 samples.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "sound/queue_planner.h"

namespace {

using sound::QueuePlanner;
using Verdict = QueuePlanner::Verdict;

constexpr double kRate = 48000.0;
constexpr double kHalfRamp = 120.0;

QueuePlanner planner() {
    return QueuePlanner({.halfRampSamples = kHalfRamp,
                         .holdSamples = 5.0 * kRate,
                         .earlySeconds = 0.025,
                         .atItsMomentSeconds = 0.002});
}

double ms(double m) { return m * kRate / 1000.0; }

// A 39 ms dot; `ahead` seconds before its moment, at nominal sample `nominal`.
QueuePlanner::Note dot(platform::Millis at, double ahead, double nominal, bool audible = true) {
    return QueuePlanner::Note{at, ahead, nominal, ms(39), audible};
}

// The server plays `played`; nothing before `open` can change; a first tone may rise from `firstOpen`.
QueuePlanner::Reading reading(double played, double open, double firstOpen, double pull) {
    return QueuePlanner::Reading{played, open, firstOpen, pull};
}

TEST(QueuePlanner, ANoteInTimeGoesToItsPlaceAndALateOneIsMovedWholeWithTheRestOfItsPassage) {
    struct Case {
        const char* what;
        double ahead;    // handed over this early
        double nominal;  // where its stamp puts it
        double open;
        Verdict verdict;
        double start;
    };
    const double played = 10'000;
    const double open = played + ms(20);
    const Case cases[] = {
        {"handed over early, in time", 0.05, open + ms(50), open, Verdict::OnTime, open + ms(50)},
        {"its rise just open", 0.05, open + kHalfRamp, open, Verdict::OnTime, open + kHalfRamp},
        {"handed over early, too late for its rise", 0.05, open + ms(1), open, Verdict::Late, open + kHalfRamp},
        {"handed over at its moment after earlier tones, too late", 0.0, open - ms(3), open, Verdict::Shifted,
         open + kHalfRamp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QueuePlanner q = planner();
        // A tone that still sounds, so that none of these is a play's first.
        q.place(dot(1, 0.05, played + ms(5)), reading(played, played, played, 0));
        const auto p = q.place(dot(100, c.ahead, c.nominal), reading(played, c.open, c.open - ms(21), ms(26)));
        EXPECT_EQ(p.verdict, c.verdict);
        EXPECT_DOUBLE_EQ(p.start, c.start);
        EXPECT_EQ(p.rise, static_cast<std::int64_t>(std::floor(c.start - kHalfRamp)));
        EXPECT_DOUBLE_EQ(p.end, c.start + ms(39));
        // The next note keeps its distance from this one: lateness costs latency, not rhythm.
        const auto next = q.place(dot(200, 0.05, c.nominal + ms(117)), reading(played, c.open, c.open, 0));
        EXPECT_DOUBLE_EQ(next.start - p.start, ms(117));
        EXPECT_EQ(next.verdict, Verdict::OnTime);
    }
}

TEST(QueuePlanner, APlaysFirstToneComesAsSoonAsTheServersNextReadAllowsAndMovesThePlayWithIt) {
    // A server that reads a quantum at a time: a write early in its cycle still goes into its next
    // read, which lies up to a quantum before the bound that holds at every point of the cycle.
    // The tone may come that much sooner than its stamp says (plus wake-up and slack), never
    // before the first sample open to it.
    for (const int quantum : {256, 1024, 2048}) {
        SCOPED_TRACE(quantum);
        const double q = quantum;
        const double played = 50'000;
        const double open = played + q + ms(4);
        const double pull = ms(5) + q;
        for (const double phase : {0.0, 0.5, 1.0}) {  // where in the cycle the server's next read lies
            QueuePlanner p = planner();
            const double firstOpen = open - phase * q;
            const double nominal = open + ms(20);
            const auto first = p.place(dot(1, 0.0, nominal), reading(played, open, firstOpen, pull));
            const double soonest = std::max(firstOpen + kHalfRamp, nominal - pull);
            EXPECT_DOUBLE_EQ(first.start, soonest) << "phase " << phase;
            EXPECT_EQ(first.verdict, Verdict::OnTime);
            EXPECT_GE(static_cast<double>(first.rise), std::floor(firstOpen));  // never into what the server took
            EXPECT_DOUBLE_EQ(p.shift(), soonest - nominal);
            const auto second = p.place(dot(2, 0.05, nominal + ms(117)), reading(played, open, firstOpen, pull));
            EXPECT_DOUBLE_EQ(second.start - first.start, ms(117));
        }
    }
}

TEST(QueuePlanner, AFirstToneThatOvershootsTheOpenQueueIsMovedWholeAndANoteHandedOverEarlyIsNotPulled) {
    const double played = 50'000, open = played + ms(30), firstOpen = open - ms(21);
    // Its stamp puts its rise before even the server's next read: it starts where that read does.
    QueuePlanner p = planner();
    const auto late = p.place(dot(1, 0.0, firstOpen - ms(2)), reading(played, open, firstOpen, ms(26)));
    EXPECT_EQ(late.verdict, Verdict::Shifted);
    EXPECT_DOUBLE_EQ(late.start, firstOpen + kHalfRamp);
    EXPECT_EQ(late.rise, static_cast<std::int64_t>(std::floor(firstOpen)));
    // A first tone that comes early (after a word space a stall held up) keeps its place.
    QueuePlanner e = planner();
    const auto early = e.place(dot(1, 0.03, open + ms(40)), reading(played, open, firstOpen, ms(26)));
    EXPECT_DOUBLE_EQ(early.start, open + ms(40));
    EXPECT_DOUBLE_EQ(e.shift(), 0.0);
    // So does a rest, which is no tone to hurry.
    QueuePlanner r = planner();
    EXPECT_DOUBLE_EQ(r.place(dot(1, 0.0, open + ms(40), false), reading(played, open, firstOpen, ms(26))).start,
                     open + ms(40));
}

TEST(QueuePlanner, AShiftLastsThroughAPassageAndIsForgottenAfterALongSilence) {
    QueuePlanner p = planner();
    const double played = 10'000, open = played + ms(20);
    p.place(dot(1, 0.05, played + ms(5)), reading(played, played, played, 0));
    p.place(dot(2, 0.05, open + ms(2)), reading(played, open, open, 0));  // late: moves the passage
    const double shift = p.shift();
    EXPECT_GT(shift, 0.0);
    const double tonesUntil = p.tonesUntil();
    EXPECT_DOUBLE_EQ(p.place(dot(3, 0.05, open + ms(300)), reading(played, open, open, 0)).start, open + ms(300) + shift);
    // 5 s after the last tone the next passage starts afresh.
    const double later = p.tonesUntil() + 5.0 * kRate;
    EXPECT_GT(p.tonesUntil(), tonesUntil);
    EXPECT_DOUBLE_EQ(p.place(dot(4, 0.05, later + ms(100)), reading(later, later + ms(20), later, 0)).start, later + ms(100));
    EXPECT_DOUBLE_EQ(p.shift(), 0.0);
}

TEST(QueuePlanner, AWithdrawalAfterARewriteTakesTheNotesBackAndWhatTheyDidToThePassage) {
    QueuePlanner p = planner();
    const double played = 10'000, open = played + ms(20);
    p.place(dot(10, 0.05, played + ms(5)), reading(played, played, played, 0));  // sounding now
    const auto a = p.place(dot(20, 0.05, open + ms(60)), reading(played, open, open, 0));  // rewrites queued sound
    const double untilA = p.notesUntil(), tonesA = p.tonesUntil(), shiftA = p.shift();
    // B comes too late and moves the passage; C follows it.
    const auto b = p.place(dot(30, 0.05, open + ms(1)), reading(played, open + ms(70), open, 0));
    EXPECT_EQ(b.verdict, Verdict::Late);
    p.place(dot(40, 0.05, b.start + ms(117)), reading(played, open + ms(70), open, 0));
    EXPECT_NE(p.shift(), shiftA);

    // Taken back from B's stamp on: rendered again from B's rise, and the passage is as after A.
    std::size_t keptBack = 99;
    const auto w = p.withdraw(30, open + ms(70), keptBack);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(keptBack, 0u);
    EXPECT_EQ(w->taken, 2u);
    EXPECT_EQ(w->rise, b.rise);
    EXPECT_LT(w->cut, b.start);
    EXPECT_GT(w->cut, a.start);
    p.taken(*w);
    EXPECT_DOUBLE_EQ(p.notesUntil(), untilA);
    EXPECT_DOUBLE_EQ(p.tonesUntil(), tonesA);
    EXPECT_DOUBLE_EQ(p.shift(), shiftA);
    EXPECT_EQ(p.remembered(), 2u);
    // Asked again: nothing left from there on.
    EXPECT_FALSE(p.withdraw(30, open + ms(70), keptBack).has_value());
}

TEST(QueuePlanner, NotesThatBeganToSoundAreKeptWholeAndTheRestGo) {
    QueuePlanner p = planner();
    const double played = 10'000, open = played + ms(20);
    const auto a = p.place(dot(10, 0.05, open + ms(10)), reading(played, open, open, 0));
    const auto b = p.place(dot(20, 0.05, open + ms(127)), reading(played, open, open, 0));
    std::size_t keptBack = 0;
    // The server has read into A's rise: A stays, B goes.
    const auto w = p.withdraw(10, static_cast<double>(a.rise) + 1, keptBack);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(keptBack, 1u);
    EXPECT_EQ(w->taken, 1u);
    EXPECT_EQ(w->rise, b.rise);
    // Past B's rise too: nothing can go, both are kept.
    EXPECT_FALSE(p.withdraw(10, static_cast<double>(b.rise) + 1, keptBack).has_value());
    EXPECT_EQ(keptBack, 2u);
    // The queue could not be rendered again: they stay, and are no longer offered.
    p.kept(*w);
    EXPECT_EQ(p.remembered(), 1u);
}

}  // namespace
