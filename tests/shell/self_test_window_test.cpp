#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "practice/get_guess_frm.h"
#include "support/guess_dialog_answer.h"
#include "support/qt_printers.h"
#include "support/test_window.h"
#include "widgets/twips.h"

namespace {

using fakes::GuessDialogAnswer;
using fakes::Notes;
using fakes::TestWindow;
using widgets::twips;
using practice::GetGuessFrm;

constexpr int E = 4, Q = 16;

TEST(SelfTestWindow, SendAsksUnderTheSelfTestPanelAndShowsTheVerdictInEval) {
    TestWindow t;
    t.letters.next = {Q, E};
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.w.get()));
    const QPoint underPanel = t.panel("Panel3D5")->mapToGlobal(QPoint(0, 0)) + QPoint(twips(100), twips(1500));
    QStringList seen;
    GuessDialogAnswer answer([&](GetGuessFrm& d) {
        seen << QStringLiteral("%1 [%2] Eval [%3] %4")
                    .arg(d.Label->text(), d.Text1->text(), t.label("Eval")->text())
                    .arg(t.label("Eval")->isVisible());
        EXPECT_EQ(d.pos(), underPanel);
        EXPECT_EQ(d.parentWidget(), t.w.get());
        QTest::keyClicks(d.Text1, seen.size() == 1 ? "--.-" : "e");
        QTest::keyClick(d.Text1, Qt::Key_Return);
    });

    QTest::mouseClick(t.button("TestSend"), Qt::LeftButton);
    EXPECT_EQ(t.label("Eval")->text(), "Correct.  Answer is --.-");
    EXPECT_TRUE(t.label("Eval")->isVisible());
    QTest::mouseClick(t.button("TestSend"), Qt::LeftButton);
    EXPECT_EQ(t.label("Eval")->text(), "Incorrect. Answer is .");
    EXPECT_TRUE(t.label("Eval")->isVisible());

    EXPECT_EQ(seen, (QStringList{"Enter code for Q [] Eval [] 0", "Enter code for E [] Eval [] 0"}));
    EXPECT_EQ(t.letters.reseeds, 2);
    EXPECT_TRUE(t.voice->notes.empty());
    EXPECT_TRUE(t.button("Playit")->isEnabled());
}

TEST(SelfTestWindow, ReceiveSoundsTheLetterThenAsks) {
    TestWindow t;
    t.letters.next = {E};
    int notesWhenAsked = -1;
    GuessDialogAnswer answer([&](GetGuessFrm& d) {
        EXPECT_EQ(d.Label->text(), "Enter Letter");
        notesWhenAsked = static_cast<int>(t.voice->notes.size());
        QTest::keyClicks(d.Text1, "e");
        QTest::keyClick(d.Text1, Qt::Key_Return);
    });
    QTest::mouseClick(t.button("TestRcv"), Qt::LeftButton);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(notesWhenAsked, 2);  // the dot of E and the closing word space
    EXPECT_EQ(t.voice->notes.front(), (fakes::Note{t.shared().ToneFrequency, t.shared().timing.DotLength, 0}));
    EXPECT_EQ(t.label("Eval")->text(), "Correct.  Answer is E");
    EXPECT_TRUE(t.label("Eval")->isVisible());
}

TEST(SelfTestWindow, ReceiveKeepsItsLetterWhenTheMessageBoxReportsAChangeOfNothing) {
    // An input method commits nothing to the box it leaves (Wayland, as the focus goes to the
    // entry box); a real edit still replaces the letter.
    struct Case { const char* typed; const char* verdict; };
    const Case cases[] = {{"", "Correct.  Answer is E"}, {"T", "Correct.  Answer is T"}};
    for (const auto& c : cases) {
        TestWindow t;
        t.letters.next = {E};
        GuessDialogAnswer answer([&](GetGuessFrm& d) {
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromLatin1(c.typed));
            QApplication::sendEvent(t.textBox("TxtMessage"), &commit);
            QTest::keyClicks(d.Text1, c.typed[0] ? c.typed : "e");
            QTest::keyClick(d.Text1, Qt::Key_Return);
        });
        QTest::mouseClick(t.button("TestRcv"), Qt::LeftButton);
        EXPECT_EQ(t.label("Eval")->text(), c.verdict) << c.typed;
    }
}

}  // namespace
