#include <gtest/gtest.h>

#include "engine/play_morse.h"
#include "practice/play_control.h"
#include "practice/text_file.h"
#include "support/fake_main_window.h"

namespace {

using fakes::FakeMainWindow;

struct Buttons {
    bool playit, pause, cont;
    friend bool operator==(const Buttons&, const Buttons&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Buttons& b) {
        return os << "Playit " << b.playit << " Pause " << b.pause << " Continue " << b.cont;
    }
};
Buttons buttons(const FakeMainWindow& w) { return {w.playit, w.pause, w.cont}; }

TEST(PlayControl, EveryClickHandlerFirstEmptiesAndHidesTheVerdict) {
    for (auto handler : {&practice::Playit_Click, &practice::PauseMessage_Click, &practice::Continue_Click,
                         &practice::Stop_Click}) {
        FakeMainWindow w;
        w.eval = "Correct.  Answer is A";
        w.evalShown = true;
        handler(w);
        EXPECT_EQ(w.eval, "");
        EXPECT_FALSE(w.evalShown);
    }
}

TEST(PlayControl, ButtonStatesThroughTheTransitions) {
    FakeMainWindow w;
    // Start-up: idle, Pause and Continue disabled.
    practice::Stop_Click(w);  // Stop while idle
    EXPECT_EQ(buttons(w), (Buttons{true, false, false}));

    w.typeMessage("E");
    practice::Playit_Click(w);  // plays to its end
    EXPECT_EQ(buttons(w), (Buttons{true, true, false}));  // Pause stays enabled afterwards

    practice::PauseMessage_Click(w);  // after the end: only the two buttons change
    EXPECT_EQ(buttons(w), (Buttons{true, false, true}));
    EXPECT_EQ(w.fakeVoice.notes.size(), 2u);

    // Another playback (as Play File or Receive call the player) enables Pause, leaves Continue.
    engine::PlayMorse(static_cast<practice::MainWindowPort&>(w));
    EXPECT_EQ(buttons(w), (Buttons{true, true, true}));
    practice::Continue_Click(w);
    EXPECT_EQ(buttons(w), (Buttons{true, true, false}));

    practice::PauseMessage_Click(w);
    practice::Playit_Click(w);  // Play Message disables Continue, enables Pause
    EXPECT_EQ(buttons(w), (Buttons{true, true, false}));
}

TEST(PlayControl, PlayMessageTakesTheBoxTextEvenIfPlayTextWasReplaced) {
    FakeMainWindow w;
    w.typeMessage("T");
    w.values.PlayText = U"E";  // e.g. left by a self-test
    practice::Playit_Click(w);
    EXPECT_EQ(w.fakeVoice.notes.front().counts, 201);  // T's dash
}

TEST(PlayControl, PauseHoldsBetweenCharactersAndContinueResumes) {
    FakeMainWindow w;
    w.typeMessage("EE");
    w.atYield(3, [&] { practice::PauseMessage_Click(w); });  // during the first E
    std::size_t notesWhilePaused = 0;
    w.atYield(10, [&] {
        notesWhilePaused = w.fakeVoice.notes.size();
        EXPECT_EQ(buttons(w), (Buttons{false, false, true}));
        practice::Continue_Click(w);
    });
    practice::Playit_Click(w);
    EXPECT_EQ(notesWhilePaused, 1u);
    EXPECT_EQ(w.fakeVoice.notes.size(), 3u);
    EXPECT_EQ(buttons(w), (Buttons{true, true, false}));
}

TEST(PlayControl, StopWhilePausedEndsWithoutAnotherCharacter) {
    FakeMainWindow w;
    w.typeMessage("EEE");
    w.atYield(3, [&] { practice::PauseMessage_Click(w); });
    w.atYield(7, [&] { practice::Stop_Click(w); });
    practice::Playit_Click(w);
    EXPECT_EQ(w.fakeVoice.notes.size(), 1u);
    EXPECT_EQ(buttons(w), (Buttons{true, false, false}));
}

// A sighted user sees the buttons change; a screen reader user hears what the click did to the
// playback, once. The text file's status speaks for the file, so nothing more is said there.
TEST(PlayControl, PauseContinueAndStopOfAPlaybackOtherThanTheFileAreSpokenOnce) {
    struct Case {
        const char* what;
        QString statusBefore;
        QStringList spoken;
    };
    const Case cases[] = {
        {"a typed message", practice::kFileStatusAtStartUp, {"Paused", "Playing", "Paused", "Stopped"}},
        {"a message after a file played", practice::kFinishedPlayingTextFile, {"Paused", "Playing", "Paused", "Stopped"}},
        {"the text file", engine::kPlayingTextFile, {}},
    };
    for (const Case& c : cases) {
        FakeMainWindow w;
        w.status = c.statusBefore;
        w.typeMessage("EEEEEE");
        w.atYield(3, [&] { practice::PauseMessage_Click(w); });
        w.atYield(6, [&] { practice::Continue_Click(w); });
        w.atYield(12, [&] { practice::PauseMessage_Click(w); });
        w.atYield(15, [&] { practice::Stop_Click(w); });
        w.values.PlayText = engine::toText(w.message);
        engine::PlayMorse(static_cast<practice::MainWindowPort&>(w));
        EXPECT_EQ(w.announced, c.spoken) << c.what;
        EXPECT_TRUE(w.playit) << c.what;
        // Afterwards nothing plays: the clicks change only the buttons, and say nothing.
        w.announced.clear();
        practice::PauseMessage_Click(w);
        practice::Continue_Click(w);
        practice::PauseMessage_Click(w);
        practice::Stop_Click(w);
        EXPECT_EQ(w.announced, QStringList()) << c.what << ", idle";
    }
}

TEST(PlayControl, AMessageThatEndsByItselfSaysNothing) {
    FakeMainWindow w;
    w.typeMessage("EE");
    practice::Playit_Click(w);
    EXPECT_EQ(w.announced, QStringList());
}

TEST(PlayControl, ContinueWhileNothingIsPausedSaysNothing) {
    FakeMainWindow w;
    practice::PauseMessage_Click(w);  // idle: Pause off, Continue on
    w.typeMessage("EEE");
    w.atYield(3, [&] { practice::Continue_Click(w); });  // as after Play File or Receive: Continue still lit
    engine::PlayMorse(static_cast<practice::MainWindowPort&>(w));
    EXPECT_EQ(w.announced, QStringList());
}

TEST(PlayControl, EditingTheBoxMidPlaybackReplacesTheTextAtOnce) {
    FakeMainWindow w;
    w.code = false;
    w.typeMessage("EEEE");
    w.atYield(3, [&] { w.typeMessage("EMT"); });
    practice::Playit_Click(w);
    EXPECT_EQ(w.printed, (QStringList{"E", "M", "T", " "}));
}

TEST(PlayControl, EditingTheBoxAlsoReplacesAPlayingFile) {
    FakeMainWindow w;
    w.code = false;
    w.values.PlayText = U"TTTTTT";  // as Play File sets it
    w.atYield(3, [&] { w.typeMessage("TE"); });
    engine::PlayMorse(static_cast<practice::MainWindowPort&>(w));
    EXPECT_EQ(w.printed, (QStringList{"T", "E", " "}));
}

TEST(PlayControl, ASendStyleReplacementEndsTheInterruptedPlayback) {
    FakeMainWindow w;
    w.code = false;
    w.typeMessage("EEEE");
    w.atYield(6, [&] { w.values.PlayText = U"Q"; });  // after the second character's element
    practice::Playit_Click(w);
    // Position 2 is already past the one-letter text: the loop test ends the playback.
    EXPECT_EQ(w.printed, (QStringList{"E", "E"}));
    EXPECT_TRUE(w.playit);
}

}  // namespace
