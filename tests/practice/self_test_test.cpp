#include <gtest/gtest.h>

#include "practice/self_test.h"
#include "support/fake_main_window.h"
#include "support/qt_printers.h"

namespace {

using fakes::FakeMainWindow;
using fakes::Notes;

constexpr int A = 0, E = 4, Q = 16, Z = 25;

// A window whose previous verdict is still on show, as after an earlier question.
struct AfterAVerdict : FakeMainWindow {
    AfterAVerdict(int letter, const QString& guess) {
        eval = QStringLiteral("Correct.  Answer is X");
        evalShown = true;
        letters_.next = {letter};
        guesses = {guess};
    }
};

TEST(ReceiveTest, VerdictsCompareTheNormalisedEntryExactly) {
    struct Case { int letter; const char* guess; const char* guessAfter; const char* eval; };
    const Case cases[] = {
        {A, "a", "A", "Correct.  Answer is A"},
        {A, "A", "A", "Correct.  Answer is A"},
        {Z, "z", "Z", "Correct.  Answer is Z"},
        {A, "A ", "A ", "Incorrect. Answer is A"},
        {A, " a", " a", "Incorrect. Answer is A"},
        {A, "ab", "ab", "Incorrect. Answer is A"},
        {A, "", "", "Incorrect. Answer is A"},
        {A, "b", "B", "Incorrect. Answer is A"},
        {Q, "1", "1", "Incorrect. Answer is Q"},
    };
    for (const auto& c : cases) {
        AfterAVerdict w{c.letter, c.guess};
        practice::TestRcv_Click(w);
        EXPECT_EQ(w.eval, c.eval) << c.guess;
        EXPECT_EQ(w.values.GuessText, c.guessAfter) << c.guess;
        EXPECT_TRUE(w.evalShown);
        EXPECT_EQ(w.prompts, QStringList{"Enter Letter"});
    }
}

TEST(ReceiveTest, HidesTheVerdictSoundsTheLetterThenAsks) {
    AfterAVerdict w{Q, "q"};
    w.code = false;  // only the letters display
    QStringList during;
    w.atYield(1, [&] { during << QStringLiteral("playing: [%1] %2").arg(w.eval).arg(w.evalShown); });
    w.whileGuessing = [&] {
        during << QStringLiteral("asking: [%1] %2, %3 notes, Playit %4")
                      .arg(w.eval).arg(w.evalShown).arg(w.fakeVoice.notes.size()).arg(w.playit);
    };
    practice::TestRcv_Click(w);

    EXPECT_EQ(during, (QStringList{"playing: [] 0", "asking: [] 0, 5 notes, Playit 1"}));
    EXPECT_EQ(w.values.PlayText, U"Q");
    EXPECT_EQ(w.letters_.reseeds, 1);
    // Q is dash dash dot dash, then the closing word space.
    EXPECT_EQ(w.fakeVoice.notes, (Notes{{1000, 201, 0}, {1000, 201, 804}, {1000, 67, 1608},
                                        {1000, 201, 2010}, {1, 201, 3417}}));
    EXPECT_EQ(w.printed, (QStringList{"Q", " "}));  // the display is not suppressed
    EXPECT_EQ(w.eval, "Correct.  Answer is Q");
}

TEST(ReceiveTest, EveryClickReseedsAndAsksOneQuestion) {
    FakeMainWindow w;
    w.letters_.next = {E, Z};
    w.guesses = {"e", "y"};
    practice::TestRcv_Click(w);
    EXPECT_EQ(w.eval, "Correct.  Answer is E");
    practice::TestRcv_Click(w);
    EXPECT_EQ(w.eval, "Incorrect. Answer is Z");
    EXPECT_EQ(w.letters_.reseeds, 2);
    EXPECT_EQ(w.prompts.size(), 2);
}

TEST(ReceiveTest, StopDuringTheLetterStillAsksAndJudges) {
    AfterAVerdict w{Q, "Q"};
    w.atYield(3, [&] { w.pressStop(); });  // during the first dash
    practice::TestRcv_Click(w);
    EXPECT_EQ(w.fakeVoice.notes.size(), 4u);  // Q finishes, the closing word space does not sound
    EXPECT_EQ(w.prompts, QStringList{"Enter Letter"});
    EXPECT_EQ(w.eval, "Correct.  Answer is Q");
    EXPECT_TRUE(w.evalShown);
}

TEST(ReceiveTest, AMessageEditedDuringTheLetterBecomesTheAnswer) {
    struct Case { const char* guess; const char* eval; };
    const Case cases[] = {
        {"E", "Incorrect. Answer is XY"},
        {"XY", "Correct.  Answer is XY"},
        {"xy", "Incorrect. Answer is XY"},
    };
    for (const auto& c : cases) {
        AfterAVerdict w{E, c.guess};
        w.atYield(3, [&] { w.typeMessage(QStringLiteral("XY")); });  // while the dot of E sounds
        practice::TestRcv_Click(w);
        EXPECT_EQ(w.eval, c.eval) << c.guess;
    }
}

TEST(SendTest, VerdictsCompareTheEntryWithTheCodeExactly) {
    struct Case { int letter; const char* guess; const char* guessAfter; const char* prompt; const char* eval; };
    const Case cases[] = {
        {E, ".", ".", "Enter code for E", "Correct.  Answer is ."},
        {A, ".-", ".-", "Enter code for A", "Correct.  Answer is .-"},
        {Z, "--..", "--..", "Enter code for Z", "Correct.  Answer is --.."},
        {A, ". -", ". -", "Enter code for A", "Incorrect. Answer is .-"},
        {A, "._", "._", "Enter code for A", "Incorrect. Answer is .-"},
        {A, "\u00B7-", "\u00B7-", "Enter code for A", "Incorrect. Answer is .-"},
        {A, ".- ", ".- ", "Enter code for A", "Incorrect. Answer is .-"},
        {A, " .-", " .-", "Enter code for A", "Incorrect. Answer is .-"},
        {A, "", " ", "Enter code for A", "Incorrect. Answer is .-"},
        {A, " ", " ", "Enter code for A", "Incorrect. Answer is .-"},
        {E, "e", "E", "Enter code for E", "Incorrect. Answer is ."},
        {Q, "-.--", "-.--", "Enter code for Q", "Incorrect. Answer is --.-"},
    };
    for (const auto& c : cases) {
        AfterAVerdict w{c.letter, QString::fromUtf8(c.guess)};
        practice::TestSend_Click(w);
        EXPECT_EQ(w.prompts, QStringList{c.prompt}) << c.guess;
        EXPECT_EQ(w.values.GuessText, QString::fromUtf8(c.guessAfter)) << c.guess;
        EXPECT_EQ(w.eval, c.eval) << c.guess;
        EXPECT_TRUE(w.evalShown);
    }
}

TEST(SendTest, SoundsNothingAndLeavesDisplayAndPlayControlsAlone) {
    // As if a message were playing, paused: the send test runs nested in the player's yield.
    AfterAVerdict w{Q, "--.-"};
    w.values.PlayText = U"HELLO";
    w.playit = false;
    w.pause = false;
    w.cont = true;
    w.printed = {"H = ...."};
    QString seenWhileAsking;
    w.whileGuessing = [&] { seenWhileAsking = QStringLiteral("[%1] %2").arg(w.eval).arg(w.evalShown); };
    practice::TestSend_Click(w);

    EXPECT_EQ(seenWhileAsking, "[] 0");
    EXPECT_EQ(w.eval, "Correct.  Answer is --.-");
    EXPECT_TRUE(w.fakeVoice.notes.empty());
    EXPECT_EQ(w.yields, 0);
    EXPECT_EQ(w.printed, QStringList{"H = ...."});
    EXPECT_EQ(w.clears, 0);
    EXPECT_FALSE(w.playit);
    EXPECT_FALSE(w.pause);
    EXPECT_TRUE(w.cont);
    EXPECT_EQ(w.values.PlayText, U"Q");  // the interrupted playback goes on in this text
    EXPECT_EQ(w.letters_.reseeds, 1);
}

}  // namespace
