#include <gtest/gtest.h>

#include "engine/play_morse.h"
#include "support/fake_keying_window.h"

namespace {

using fakes::FakeKeyingWindow;
using fakes::Notes;

TEST(PlayMorse, EAtTheSlowestSpeedSoundsOneDotThenTheClosingWordSpace) {
    FakeKeyingWindow w{"E"};
    w.code = false;
    engine::PlayMorse(w);
    // dot 67 counts; 402 ms, yield, 603 ms; rest of 201 counts at 1 Hz; 1407 ms, yield, 603 ms.
    EXPECT_EQ(w.fakeVoice.notes, (Notes{{1000, 67, 0}, {1, 201, 1005}}));
    EXPECT_EQ(w.fakeClock.t, 1005u + 1407 + 603);
    EXPECT_EQ(w.printed, (QStringList{"E", " "}));
    EXPECT_TRUE(w.playit);
    EXPECT_TRUE(w.pause);
    EXPECT_EQ(w.yields, 6);  // two before each character, one after each element
}

TEST(PlayMorse, PrintedLinesFollowTheDisplayMenus) {
    struct Case { const char* text; bool letters; bool code; QStringList lines; };
    const Case cases[] = {
        {"a b", false, true, {".-", " ", "-...", " "}},
        {"a b", true, true, {"a = .-", " ", "b = -...", " "}},
        {"a b", true, false, {"a", " ", "b", " "}},
        {"a b", false, false, {" ", " "}},
        {"", true, true, {" "}},
    };
    for (const auto& c : cases) {
        FakeKeyingWindow w{c.text};
        w.letters = c.letters;
        w.code = c.code;
        engine::PlayMorse(w);
        EXPECT_EQ(w.printed, c.lines) << c.text << " letters " << c.letters << " code " << c.code;
    }
}

TEST(PlayMorse, CharactersWithoutACodeArePrintedSilentAndTakeOnlyTheLetterWait) {
    for (const QString& text : {QStringLiteral("\n"), QStringLiteral("é"), QStringLiteral("\t"), QString(QChar(0x20AC))}) {
        FakeKeyingWindow w{text};
        w.code = false;
        engine::PlayMorse(w);
        EXPECT_EQ(w.fakeVoice.notes, (Notes{{1, 201, 603}})) << text.toStdString();
        EXPECT_EQ(w.printed, (QStringList{text, " "}));
    }
}

TEST(PlayMorse, DashesRestsAndToneFollowTheTimingAndFrequency) {
    FakeKeyingWindow w{"T A"};
    w.values.timing = engine::Timing::fromDotLength(13);
    w.values.ToneFrequency = 667;
    engine::PlayMorse(w);
    EXPECT_EQ(w.fakeVoice.notes, (Notes{{667, 39, 0},                   // T: dash 156 + letter 117
                                        {1, 39, 273},                   // word space: 273 + 117
                                        {667, 13, 663}, {667, 39, 741},  // A: dot 78, dash 156 + 117
                                        {1, 39, 1014}}));
}

TEST(PlayMorse, StopDuringADashFinishesTheCharacter) {
    FakeKeyingWindow w{"TE"};
    w.atYield(3, [&] { w.pressStop(); });  // after T's dash has started
    engine::PlayMorse(w);
    EXPECT_EQ(w.fakeVoice.notes, (Notes{{1000, 201, 0}}));
    EXPECT_EQ(w.fakeClock.t, 804u + 603);  // the letter wait still runs
    EXPECT_TRUE(w.playit);
}

TEST(PlayMorse, PauseAndContinueWhileATextFilePlays) {
    FakeKeyingWindow w{"EE"};
    w.status = engine::kPlayingTextFile;
    QStringList seen;
    w.atYield(3, [&] { w.pressPause(); });  // during the first E
    w.atYield(6, [&] { seen << w.status; w.pressContinue(); });
    engine::PlayMorse(w);
    EXPECT_EQ(seen, QStringList{"Paused"});
    EXPECT_EQ(w.status, engine::kPlayingTextFile);
    EXPECT_EQ(w.fakeVoice.notes.size(), 3u);  // E, E, word space: nothing lost
}

TEST(PlayMorse, PauseDuringAMessageLeavesTheStatusAlone) {
    FakeKeyingWindow w{"E"};
    w.status = "Not playing";
    w.atYield(3, [&] { w.pressPause(); });
    w.atYield(5, [&] { w.pressContinue(); });
    engine::PlayMorse(w);
    EXPECT_EQ(w.status, "Not playing");
}

TEST(PlayMorse, APauseSleepsUntilAnEventInsteadOfSpinning) {
    // Only an event can end a pause; a yield that returns at once when nothing is pending
    // would hold a core at 100 % for as long as the pause lasts.
    FakeKeyingWindow w{"EE"};
    w.atYield(3, [&] { w.pressPause(); });  // during the first E
    w.atYield(8, [&] { w.pressContinue(); });
    engine::PlayMorse(w);
    EXPECT_EQ(w.eventWaits, 5);  // yields 4 to 8, all of them in the pause
    EXPECT_EQ(w.fakeVoice.notes.size(), 3u);
}

TEST(PlayMorse, StopWhilePausedSoundsNothingMore) {
    FakeKeyingWindow w{"EEE"};
    w.atYield(3, [&] { w.pressPause(); });
    w.atYield(8, [&] { w.pressStop(); });
    engine::PlayMorse(w);
    EXPECT_EQ(w.fakeVoice.notes.size(), 1u);
    EXPECT_TRUE(w.playit);
    EXPECT_FALSE(w.pause);
}

TEST(PlayMorse, ANestedPlaybackPlaysToItsEndThenTheOuterOneEnds) {
    FakeKeyingWindow w{"TTTT"};
    w.atYield(3, [&] {
        w.values.PlayText = U"E";
        engine::PlayMorse(w);
    });
    engine::PlayMorse(w);
    // outer T, then nested E and its word space, then nothing: position 1 is past "E"'s end,
    // and the nested run's end enabled Playit.
    EXPECT_EQ(w.fakeVoice.notes, (Notes{{1000, 201, 0}, {1000, 67, 804}, {1, 201, 1809}}));
    EXPECT_TRUE(w.playit);
}

TEST(PlayMorse, EditingTheTextMidPlaybackGoesOnFromTheSamePosition) {
    FakeKeyingWindow w{"EEEE"};
    w.code = false;
    w.atYield(3, [&] { w.values.PlayText = U"ETM"; });
    engine::PlayMorse(w);
    EXPECT_EQ(w.printed, (QStringList{"E", "T", "M", " "}));
}

TEST(PlayMorse, SpeedChangesAtTheNextElementToneAtTheNextCharacter) {
    FakeKeyingWindow w{"AA"};
    w.atYield(3, [&] {  // after A's dot
        w.values.timing = engine::Timing::fromDotLength(13);
        w.values.ToneFrequency = 333;
    });
    engine::PlayMorse(w);
    ASSERT_GE(w.fakeVoice.notes.size(), 4u);
    EXPECT_EQ(w.fakeVoice.notes[0], (fakes::Note{1000, 67, 0}));
    EXPECT_EQ(w.fakeVoice.notes[1], (fakes::Note{1000, 39, 402}));
    EXPECT_EQ(w.fakeVoice.notes[2], (fakes::Note{333, 13, 402 + 156 + 117}));
}

TEST(PlayMorse, ClearsThePrintedLinesWhenLessThanThreeLinesOfRoomAreLeft) {
    FakeKeyingWindow w{"EEEEE"};
    w.code = false;
    w.outer = 100;  // three lines fit: before the fourth, 100 - 60 < 3 * 20
    engine::PlayMorse(w);
    EXPECT_EQ(w.clears, 1 + 1);
    EXPECT_EQ(w.printed, (QStringList{"E", "E", " "}));
}

TEST(PlayMorse, ElapsedTimeIsWrapSafe) {
    FakeKeyingWindow w{"E"};
    w.fakeClock.t = 0xFFFFFFFFu - 100;
    engine::PlayMorse(w);
    EXPECT_EQ(w.fakeClock.t, static_cast<platform::Millis>(0xFFFFFFFFu - 100 + 3015));
    EXPECT_EQ(w.fakeVoice.notes.size(), 2u);
}

TEST(PlayMorse, TheTimelineAbsorbsShortHoldUpsAndRestartsAfterLongOnes) {
    FakeKeyingWindow w{"EEE"};
    w.fakeVoice.delay = 20;
    w.atYield(3, [&] { w.fakeClock.t += 5; });    // a slow repaint: absorbed
    w.atYield(6, [&] { w.fakeClock.t += 500; });  // a modal window: the timeline restarts
    engine::PlayMorse(w);
    ASSERT_EQ(w.fakeVoice.notes.size(), 4u);
    EXPECT_EQ(w.fakeVoice.notes[1].at, 1005u);
    EXPECT_EQ(w.fakeVoice.notes[2].at, 2010u + 500);
}

TEST(PlayMorse, ALongTextWithControlCharactersPlaysWithoutFault) {
    std::u32string text;
    for (int k = 0; k < 100000; ++k) text.push_back(static_cast<char32_t>(k % 300));
    FakeKeyingWindow w;
    w.values.PlayText = text;
    w.outer = 200;
    engine::PlayMorse(w);
    EXPECT_EQ(w.yields, static_cast<int>(2 * 100001 + w.fakeVoice.notes.size()));
}

}  // namespace

namespace {

TEST(PlayMorse, DisplayChangesApplyFromTheNextCharacter) {
    fakes::FakeKeyingWindow w{"AB"};
    w.atYield(3, [&] { w.letters = false; });  // during A
    engine::PlayMorse(w);
    EXPECT_EQ(w.printed, (QStringList{"A = .-", "-...", " "}));
}

}  // namespace
