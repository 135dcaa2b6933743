#include <gtest/gtest.h>

#include <optional>

#include "engine/timeline.h"
#include "support/fake_keying_window.h"
#include "support/fakes.h"

namespace {

using engine::Timeline;
using platform::Millis;

TEST(Timeline, EachElementStartsWhereTheLastWaitEndedAcrossTheClocksWrap) {
    // "E" at 5 wpm: dot, letter wait, the closing word space's rest, letter wait.
    fakes::FakeClock clock;
    const Millis startAt = 0xFFFFFFFFu - 100;
    clock.t = startAt;
    Timeline timeline(clock, 0, 0);
    Millis expected = startAt;
    for (const Millis wait : {402u, 603u, 1407u, 603u}) {
        const Millis start = timeline.begin();
        EXPECT_EQ(start, expected);
        timeline.waitFrom(start, wait);
        expected += wait;
        EXPECT_EQ(clock.t, expected);
    }
    timeline.finish();
    EXPECT_EQ(clock.t, static_cast<Millis>(startAt + 3015));
}

TEST(Timeline, AHoldUpWithinTheSlackIsAbsorbedALongerOneRestartsAtTheClock) {
    struct Case { Millis holdUp; Millis nextStart; };
    const Case cases[] = {
        {5, 1005},         // a slow repaint
        {20, 1005},        // the whole slack
        {21, 1005 + 21},   // past it
        {500, 1005 + 500}, // a modal window
    };
    for (const auto& c : cases) {
        fakes::FakeClock clock;
        Timeline timeline(clock, 20, 0);
        timeline.waitFrom(timeline.begin(), 1005);
        clock.t += c.holdUp;
        EXPECT_EQ(timeline.begin(), c.nextStart) << "hold-up of " << c.holdUp << " ms";
    }
}

TEST(Timeline, WithALeadTheWaitEndsThatMuchEarlyAndTheRunOnItsTimeline) {
    fakes::FakeClock clock;
    Timeline timeline(clock, 10, 50);
    timeline.waitFrom(timeline.begin(), 78);
    EXPECT_EQ(clock.t, 28u);
    EXPECT_EQ(timeline.begin(), 78u);  // the next note is stamped with its own moment
    timeline.finish();
    EXPECT_EQ(clock.t, 78u);
}

TEST(Timeline, ARunStartedFromAnotherBeginsAfterTheToneStillSounding) {
    fakes::FakeClock clock;
    Timeline outer(clock, 10, 50);
    outer.handedOver(outer.begin(), 13, true);  // a dot at 20 wpm: 39 ms
    outer.handedOver(0, 39, false);             // a rest keeps no one waiting
    EXPECT_EQ(outer.soundUntil(), std::optional<Millis>{39});
    {
        Timeline nested(clock, 10, 50);
        EXPECT_EQ(nested.begin(), 39u);  // not on top of the dot
    }
    {
        // The first nested run is over: the next one is started from the outer run again.
        Timeline next(clock, 10, 50);
        clock.t = 39;
        EXPECT_EQ(next.begin(), 39u);
        clock.t = 45;
        EXPECT_EQ(next.begin(), 45u);  // that tone is over
    }
    clock.t = 0;
    outer.takenBack(std::nullopt);  // the dot went back: nothing sounds
    Timeline nested(clock, 10, 50);
    EXPECT_EQ(nested.begin(), 0u);
}

TEST(Timeline, AChangeCountsOnlyWhileTheVoiceCanStillTakeTheNoteBack) {
    // A note due at 50, handed over at 0 to a voice that can take it back until 10 before.
    struct Case {
        const char* name;
        Millis withdrawBy;
        Millis handlerTakes;  // a handler runs at the first watch, and then something has changed
        bool changed;
        int watches;
        Millis endsAt;
    };
    const Case cases[] = {
        {"in time", 10, 5, true, 1, 5},
        {"the handler ran to the last moment", 10, 40, false, 1, 40},
        {"a voice that cannot take it back", 50, 5, false, 0, 0},
    };
    for (const auto& c : cases) {
        fakes::FakeKeyingWindow w;
        Timeline timeline(w.fakeClock, 10, 50);
        bool handlerRan = false;
        w.atWatch(1, [&] {
            w.fakeClock.t += c.handlerTakes;
            handlerRan = true;
        });
        EXPECT_EQ(timeline.changedBefore(w, 50, c.withdrawBy, [&] { return handlerRan; }),
                  c.changed ? Timeline::Watch::Changed : Timeline::Watch::Kept)
            << c.name;
        EXPECT_EQ(w.watches, c.watches) << c.name;
        EXPECT_EQ(w.fakeClock.t, c.endsAt) << c.name;
    }
    // Nothing changes: the watch sleeps until the voice can no longer take the note back.
    fakes::FakeKeyingWindow w;
    Timeline timeline(w.fakeClock, 10, 50);
    EXPECT_EQ(timeline.changedBefore(w, 50, 10, [] { return false; }), Timeline::Watch::Kept);
    EXPECT_EQ(w.fakeClock.t, 40u);
}

}  // namespace
