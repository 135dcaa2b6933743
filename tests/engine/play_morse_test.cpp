#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

TEST(PlayMorse, ALongTextWithControlCharactersPlaysWithoutFault) {
    std::u32string text;
    for (int k = 0; k < 100000; ++k) text.push_back(static_cast<char32_t>(k % 300));
    FakeKeyingWindow w;
    w.values.PlayText = text;
    w.outer = 200;
    // The window's events are handled after every element, all through the text.
    std::size_t notesAtLastYield = 0, mostBetweenYields = 0;
    w.everyYield([&] {
        mostBetweenYields = std::max(mostBetweenYields, w.fakeVoice.notes.size() - notesAtLastYield);
        notesAtLastYield = w.fakeVoice.notes.size();
    });
    engine::PlayMorse(w);
    std::size_t elements = 0;  // every element of every character, and the closing word space
    for (const char32_t c : text + U" ") elements += w.values.codeTable.lookup(c).size();
    EXPECT_EQ(w.fakeVoice.notes.size(), elements);
    EXPECT_EQ(notesAtLastYield, elements);
    EXPECT_EQ(mostBetweenYields, 1u);
    EXPECT_TRUE(w.playit);  // ended by itself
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

// The player ahead of its notes by the voice's lead: a stall of the player is ridden out, and what
// is printed is exactly what has been handed over.
namespace {

constexpr platform::Millis kLead = 50;
constexpr platform::Millis kSlack = 10;
constexpr int kDot20 = 13;  // 20 wpm

struct Ahead : FakeKeyingWindow {
    explicit Ahead(const QString& text, platform::Millis startAt = 0) : FakeKeyingWindow(text) {
        values.timing = engine::Timing::fromDotLength(kDot20);
        values.ToneFrequency = 667;
        code = false;
        fakeVoice.lead = kLead;
        fakeVoice.delay = kSlack;
        fakeClock.t = startAt;
    }
};

Notes played(const QString& text, platform::Millis startAt = 0) {
    Ahead w{text, startAt};
    engine::PlayMorse(w);
    return w.fakeVoice.notes;
}

// The number of notes the printed lines stand for (letters display: one character a line).
std::size_t notesOf(const QStringList& printed, const engine::CodeTable& table) {
    std::size_t n = 0;
    for (const QString& line : printed) n += table.lookup(line == " " ? U' ' : line.toStdU32String()[0]).size();
    return n;
}

// A text file's pause, continued at its first yield; what had sounded and what was shown then.
struct PauseSeen {
    std::size_t notes = 0, lines = 0;
};
void continueWhenPaused(FakeKeyingWindow& w, PauseSeen& seen) {
    w.status = engine::kPlayingTextFile;  // turns to "Paused" once the player waits
    w.everyYield([&w, &seen] {
        if (w.status != engine::kPaused) return;
        seen.notes = w.fakeVoice.notes.size();
        seen.lines = notesOf(w.printed, w.values.codeTable);
        w.pressContinue();
    });
}

TEST(PlayMorseAhead, EachCharacterIsShownAtItsOwnMomentNotTheLeadBefore) {
    // "~" has no code: it is shown where its letter wait begins, the next character's wait before.
    // A voice that can take a note back until shortly before its moment: the line goes up when
    // that watch ends (kTakeBack before), not a lead before.
    struct Case { platform::Millis lead; std::optional<platform::Millis> takeBackBy; };
    for (const Case c : {Case{kLead, {}}, Case{0, {}}, Case{kLead, 10}}) {
        Ahead w{"PARIS ~E"};
        w.fakeVoice.lead = c.lead;
        w.fakeVoice.takeBackBy = c.takeBackBy;
        const platform::Millis lead = c.lead;
        engine::PlayMorse(w);
        const std::u32string text = U"PARIS ~E ";
        ASSERT_EQ(w.printedAt.size(), text.size());
        std::size_t first = 0;  // the character's first note
        for (std::size_t j = 0; j < text.size(); ++j) {
            const std::size_t elements = w.values.codeTable.lookup(text[j]).size();
            ASSERT_LT(first, w.fakeVoice.notes.size());
            // The run's first note goes over at its moment, unwatched.
            const platform::Millis early = j > 0 ? c.takeBackBy.value_or(0) : 0;
            const platform::Millis moment = elements > 0 ? w.fakeVoice.notes[first].at - early
                                                         : w.fakeVoice.notes[first].at - w.values.timing.LetterWait;
            EXPECT_EQ(w.printedAt[j], moment) << "line " << j << ", lead " << lead << ", watched " << c.takeBackBy.has_value();
            first += elements;
        }
    }
}

TEST(PlayMorseAhead, AStallWithinTheLeadAndSlackLeavesEveryStampOnTheTimeline) {
    // From the yield after the first note on (a hold-up before it only starts the run later).
    struct Case { platform::Millis startAt; int atYield; platform::Millis stall; };
    const platform::Millis nearWrap = 0xFFFFFFFFu - 400;
    const Case cases[] = {
        {0, 3, 40},  {0, 4, 40},  {0, 5, 40},  {0, 6, 55},  {0, 7, 40},
        {0, 9, 60},  {0, 14, 60}, {0, 20, 40}, {nearWrap, 5, 40}, {nearWrap, 11, 60},
    };
    for (const auto& c : cases) {
        const Notes steady = played("PARIS", c.startAt);
        Ahead w{"PARIS", c.startAt};
        w.atYield(c.atYield, [&] { w.fakeClock.t += c.stall; });  // the UI thread descheduled
        engine::PlayMorse(w);
        EXPECT_EQ(w.fakeVoice.notes, steady) << "stall of " << c.stall << " ms at yield " << c.atYield;
    }
}

TEST(PlayMorseAhead, TenStallsSpreadOverAPassageMoveNothing) {
    const Notes steady = played("PARIS PARIS");
    Ahead w{"PARIS PARIS"};
    w.everyYield([&] {
        if (w.yields % 7 == 0 && w.yields <= 70) w.fakeClock.t += 40;
    });
    engine::PlayMorse(w);
    EXPECT_EQ(w.fakeVoice.notes, steady);
}

TEST(PlayMorseAhead, ALongerStallShiftsTheRestOnceAndByNoMoreThanItself) {
    for (int atYield : {3, 6, 10, 17}) {
        const Notes steady = played("PARIS");
        Ahead w{"PARIS"};
        std::size_t before = 0;
        w.atYield(atYield, [&] {
            before = w.fakeVoice.notes.size();
            w.fakeClock.t += 80;
        });
        engine::PlayMorse(w);
        ASSERT_EQ(w.fakeVoice.notes.size(), steady.size());
        ASSERT_GT(before, 0u);
        ASSERT_LT(before, steady.size());
        for (std::size_t k = 0; k < before; ++k) EXPECT_EQ(w.fakeVoice.notes[k], steady[k]);
        const platform::Millis shift = w.fakeVoice.notes[before].at - steady[before].at;
        EXPECT_GT(shift, 0u) << "yield " << atYield;
        EXPECT_LE(shift, 80u);
        for (std::size_t k = before; k < steady.size(); ++k)
            EXPECT_EQ(w.fakeVoice.notes[k].at - steady[k].at, shift) << "yield " << atYield << " note " << k;
    }
}

TEST(PlayMorseAhead, AfterAStopOrPauseTheNotesHandedOverAreThoseOfThePrintedCharacters) {
    const QString text = "PARIS MORSE";
    Ahead probe{text};
    engine::PlayMorse(probe);
    for (int n = 1; n <= probe.yields; ++n) {
        {
            Ahead w{text};
            w.atYield(n, [&] { w.pressStop(); });
            engine::PlayMorse(w);
            EXPECT_EQ(w.fakeVoice.notes.size(), notesOf(w.printed, w.values.codeTable)) << "Stop at yield " << n;
        }
        {
            Ahead w{text};
            PauseSeen paused;
            continueWhenPaused(w, paused);
            w.atYield(n, [&] { w.pressPause(); });
            engine::PlayMorse(w);
            EXPECT_EQ(paused.notes, paused.lines) << "Pause at yield " << n;
            EXPECT_EQ(w.fakeVoice.notes.size(), probe.fakeVoice.notes.size()) << "Pause at yield " << n;  // none lost
        }
    }
}

TEST(PlayMorseAhead, ToneAndDisplayChangesApplyFromTheNextCharacterAsHandedOver) {
    Ahead w{"AB"};
    w.code = true;
    w.atYield(3, [&] {  // after A's dot, while its dash is still to come
        w.values.ToneFrequency = 1000;
        w.letters = false;
    });
    engine::PlayMorse(w);
    ASSERT_EQ(w.fakeVoice.notes.size(), 2u + 4u + 1u);
    EXPECT_EQ(w.fakeVoice.notes[0].hz, 667);
    EXPECT_EQ(w.fakeVoice.notes[1].hz, 667);  // A's dash: the character in progress keeps its tone
    for (std::size_t k = 2; k < 6; ++k) EXPECT_EQ(w.fakeVoice.notes[k].hz, 1000) << k;
    EXPECT_EQ(w.printed, (QStringList{"A = .-", "-...", " "}));
}


}  // namespace

// A voice that can take notes back: between a note handed over early and its moment the player
// watches for what a handler changes, and takes the note back when that is in time.
namespace {

constexpr platform::Millis kTakeBack = 10;

struct Watched : Ahead {
    explicit Watched(const QString& text) : Ahead(text) { fakeVoice.takeBackBy = kTakeBack; }
};

struct Sounded {
    int hz, counts;
    friend bool operator==(const Sounded&, const Sounded&) = default;
};
std::vector<Sounded> withoutStamps(const Notes& notes) {
    std::vector<Sounded> out;
    for (const auto& n : notes) out.push_back({n.hz, n.counts});
    return out;
}

void expectEveryWithdrawalInTime(const fakes::FakeVoice& v, const std::string& where) {
    for (const auto& wd : v.withdrawals)
        EXPECT_GE(static_cast<std::int32_t>(wd.from - wd.calledAt), static_cast<std::int32_t>(kTakeBack)) << where;
}

TEST(PlayMorseWatch, AStopOrPauseInTheWatchTakesBackOnlyACharacterNotYetShown) {
    const QString text = "PARIS MORSE";
    Watched probe{text};
    engine::PlayMorse(probe);
    // Every note but the first is handed over early and watched once, asleep until its time.
    ASSERT_EQ(probe.watches, static_cast<int>(probe.fakeVoice.notes.size()) - 1);
    EXPECT_TRUE(probe.fakeVoice.withdrawals.empty());
    for (int n = 1; n <= probe.watches; ++n) {
        const std::string where = "watch " + std::to_string(n);
        {
            Watched w{text};
            std::size_t handed = 0;
            QStringList shown;
            w.atWatch(n, [&] {
                handed = w.fakeVoice.notes.size();
                shown = w.printed;
                w.pressStop();
            });
            engine::PlayMorse(w);
            // A character's first note not shown yet goes back; a later note of one shown stays,
            // and that character finishes.
            const bool firstOfACharacter = notesOf(shown, w.values.codeTable) < handed;
            EXPECT_EQ(w.fakeVoice.withdrawals.size(), firstOfACharacter ? 1u : 0u) << where;
            EXPECT_EQ(w.printed, shown) << where;
            EXPECT_EQ(w.fakeVoice.notes.size(), notesOf(w.printed, w.values.codeTable)) << where;
            EXPECT_EQ(w.fakeVoice.notes.size(), firstOfACharacter ? handed - 1 : notesOf(shown, w.values.codeTable)) << where;
            expectEveryWithdrawalInTime(w.fakeVoice, where);
        }
        {
            Watched w{text};
            PauseSeen paused;
            continueWhenPaused(w, paused);
            w.atWatch(n, [&] { w.pressPause(); });
            engine::PlayMorse(w);
            EXPECT_EQ(paused.notes, paused.lines) << where;
            // Each character sounds once: none lost to the pause, none twice.
            EXPECT_EQ(withoutStamps(w.fakeVoice.notes), withoutStamps(probe.fakeVoice.notes)) << where;
            expectEveryWithdrawalInTime(w.fakeVoice, where);
        }
    }
}

// Whatever the voice, the notes keep the rhythm they have without a lead; what differs is when
// each goes over. The run's first note goes at once, so that a click sounds soon. With a lead,
// every later note a lead before its moment. With a voice that can take notes back, a later note
// of a character as soon as the note before can no longer be taken back (the second note of the
// run once the first is shown), and a character's first at the yield after the last element
// before, a lead before the letter wait: so each watch runs through the sound or the letter wait
// before its note.
TEST(PlayMorseVoices, EachVoiceGetsTheSameRhythmHandedOverAsEarlyAsItAllows) {
    FakeKeyingWindow onTime{"PARIS"};  // a voice without a lead: each note at its moment
    onTime.values.timing = engine::Timing::fromDotLength(kDot20);
    onTime.values.ToneFrequency = 667;
    engine::PlayMorse(onTime);
    const Notes& n = onTime.fakeVoice.notes;
    std::vector<bool> firstOfACharacter;
    for (const char32_t c : std::u32string(U"PARIS "))
        for (std::size_t e = 0; e < onTime.values.codeTable.lookup(c).size(); ++e) firstOfACharacter.push_back(e == 0);
    ASSERT_EQ(n.size(), firstOfACharacter.size());
    const platform::Millis letterWait = onTime.values.timing.LetterWait;

    struct Case {
        const char* voice;
        platform::Millis lead;
        std::optional<platform::Millis> takeBackBy;
        std::function<platform::Millis(std::size_t)> handedOverAt;  // for every note but the first
        bool sameYields;                                           // no watch adds yields of its own
    };
    const Case cases[] = {
        {"without a lead", 0, {}, [&](std::size_t k) { return n[k].at; }, true},
        {"with a lead", kLead, {}, [&](std::size_t k) { return n[k].at - kLead; }, true},
        {"that can take notes back", kLead, kTakeBack,
         [&](std::size_t k) {
             return firstOfACharacter[k] ? n[k].at - letterWait - kLead : k == 1 ? n[0].at : n[k - 1].at - kTakeBack;
         },
         false},
    };
    for (const Case& c : cases) {
        Ahead w{"PARIS"};
        w.fakeVoice.lead = c.lead;
        w.fakeVoice.takeBackBy = c.takeBackBy;
        engine::PlayMorse(w);
        EXPECT_EQ(w.fakeVoice.notes, n) << c.voice;
        ASSERT_EQ(w.fakeVoice.handedAt.size(), n.size()) << c.voice;
        EXPECT_EQ(w.fakeVoice.handedAt[0], n[0].at) << c.voice;
        for (std::size_t k = 1; k < n.size(); ++k)
            EXPECT_EQ(w.fakeVoice.handedAt[k], c.handedOverAt(k)) << c.voice << ", note " << k;
        EXPECT_EQ(w.fakeClock.t, onTime.fakeClock.t) << c.voice;  // the run still ends with its closing word space
        if (c.sameYields) {
            EXPECT_EQ(w.yields, onTime.yields) << c.voice;
        }
    }
}

TEST(PlayMorseWatch, APlaybackStartedInAWatchComesBeforeTheNoteWatched) {
    // A playback started while another plays with a voice that can take notes back (a text
    // file of "E"): it plays as soon as the tone sounding ends, as it would with the click handled
    // at the yield before the note being watched, and that note goes back. Started in the letter
    // wait after the T of "TE" (watch 1), the E of "TE" never comes: the outer run ends at its
    // next loop test. Started in the dot of "A" (the dash's watch, watch 1 of "AT"), the dash
    // sounds after that playback: the character in progress finishes.
    struct Case {
        const char* text;
        Notes expected;
    };
    const Case cases[] = {
        {"TE", {{667, 39, 0}, {667, 13, 117}, {1, 39, 312}}},
        {"AT", {{667, 13, 0}, {667, 13, 39}, {1, 39, 234}, {667, 39, 624}}},
    };
    for (const auto& c : cases) {
        Watched w{c.text};
        w.atWatch(1, [&] {
            w.values.PlayText = U"E";
            engine::PlayMorse(w);
        });
        engine::PlayMorse(w);
        EXPECT_EQ(w.fakeVoice.notes, c.expected) << c.text;
        EXPECT_EQ(w.printed, (QStringList{"E", " "})) << c.text;  // the nested run cleared the page
        EXPECT_TRUE(w.playit) << c.text;
        expectEveryWithdrawalInTime(w.fakeVoice, c.text);
    }
}

TEST(PlayMorseWatch, APauseAfterACharacterBeginsOnceItsLetterWaitHasRun) {
    // Pause pressed at the yield after the first E's element, which comes a lead before its
    // letter wait with or without a lead: the status turns "Paused" a lead before that wait's
    // end, not at once, though the next E is decided before it; the notes are as without a lead.
    platform::Millis pausedAt[2] = {0, 0};
    Notes notes[2];
    for (int lead = 0; lead < 2; ++lead) {
        Watched w{"EE"};
        if (lead == 0) w.fakeVoice.lead = 0;
        w.status = engine::kPlayingTextFile;
        w.atYield(3, [&] { w.pressPause(); });
        w.everyYield([&] {
            if (w.status != engine::kPaused || pausedAt[lead] != 0) return;
            pausedAt[lead] = w.fakeClock.t;
            w.pressContinue();
        });
        engine::PlayMorse(w);
        notes[lead] = w.fakeVoice.notes;
    }
    EXPECT_EQ(pausedAt[0], 78u + 117u);
    EXPECT_EQ(pausedAt[1], pausedAt[0] - kLead);
    EXPECT_EQ(notes[1], notes[0]);
}

TEST(PlayMorseWatch, AChangeInTheWatchAppliesAsIfThePlayerHadNoLead) {
    // A voice without a lead sees a change made at the start of a character (yield 4, the first
    // after the first E's letter wait) in that character, and a speed change made after an element
    // (yield 3, after A's dot) in the next element. With a lead, that change comes in the watch of
    // that character's or element's note (watch 1), which is then taken back and handed over anew.
    const auto slower = [](FakeKeyingWindow& w) { w.values.timing = engine::Timing::fromDotLength(33); };
    const auto lowTone = [](FakeKeyingWindow& w) { w.values.ToneFrequency = 333; };
    struct Case {
        const char* name;
        const char* text;
        int onTimeYield;
        std::function<void(FakeKeyingWindow&)> change;
        std::size_t withdrawals;
    };
    const Case cases[] = {
        {"text edit", "EEEE", 4, [](FakeKeyingWindow& w) { w.values.PlayText = U"ETM"; }, 1},
        {"tone", "EEEE", 4, lowTone, 1},
        {"speed, next character", "EEEE", 4, slower, 1},
        {"speed, next element", "AA", 3, slower, 1},
        {"tone within a character", "AA", 3, lowTone, 0},
        {"display", "EEEE", 4, [](FakeKeyingWindow& w) { w.letters = false; w.code = true; }, 0},
    };
    for (const auto& c : cases) {
        FakeKeyingWindow onTime{c.text};
        onTime.values.timing = engine::Timing::fromDotLength(kDot20);
        onTime.values.ToneFrequency = 667;
        onTime.code = false;
        onTime.atYield(c.onTimeYield, [&] { c.change(onTime); });
        engine::PlayMorse(onTime);

        Watched w{c.text};
        w.atWatch(1, [&] { c.change(w); });
        engine::PlayMorse(w);
        EXPECT_EQ(w.fakeVoice.notes, onTime.fakeVoice.notes) << c.name;
        EXPECT_EQ(w.printed, onTime.printed) << c.name;
        EXPECT_EQ(w.fakeVoice.withdrawals.size(), c.withdrawals) << c.name;
        expectEveryWithdrawalInTime(w.fakeVoice, c.name);
    }
}

TEST(PlayMorseWatch, AHandlerThatRunsPastTheWatchLeavesTheCharacterToSound) {
    // Stop pressed in the watch of the second E, handed over a lead before the letter wait before
    // it, by a handler that takes some time. Returning before the voice's time to take the E back,
    // it takes the E back; returning at that time or later, it leaves the E to sound and show, and
    // the playback ends after it.
    const platform::Millis watch = engine::Timing::fromDotLength(kDot20).LetterWait + kLead - kTakeBack;
    for (const platform::Millis handler : {watch - 1, watch, watch + 20}) {
        Watched w{"EEEE"};
        w.atWatch(1, [&] {
            w.pressStop();
            w.fakeClock.t += handler;
        });
        engine::PlayMorse(w);
        const bool inTime = handler < watch;
        EXPECT_EQ(w.fakeVoice.withdrawals.size(), inTime ? 1u : 0u) << handler;
        EXPECT_EQ(w.printed, inTime ? QStringList{"E"} : (QStringList{"E", "E"})) << handler;
        EXPECT_EQ(w.fakeVoice.notes.size(), inTime ? 1u : 2u) << handler;
        expectEveryWithdrawalInTime(w.fakeVoice, std::to_string(handler));
    }
}

}  // namespace
