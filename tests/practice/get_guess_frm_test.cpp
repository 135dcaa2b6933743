#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>

#include "practice/get_guess_frm.h"
#include "support/guess_dialog_answer.h"
#include "support/qt_printers.h"
#include "widgets/twips.h"

namespace {

using widgets::twips;
using widgets::twipsRect;
using fakes::GuessDialogAnswer;
using practice::GetGuessFrm;

bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(10);
    return done();
}

// A main window's client area with its Self Test panel where they are designed, away from the
// screen's top left corner.
struct MainWindow {
    QWidget window;
    QWidget* panel = new QWidget(&window);
    MainWindow() {
        window.setGeometry(180, 120, twips(9600), twips(6465));
        panel->setGeometry(twipsRect(4905, 4260, 4380, 2160));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST(GetGuessFrm, LayoutOffersOnlyTheEntryBoxAndOk) {
    QString guess;
    GetGuessFrm d(nullptr, nullptr, guess);
    EXPECT_EQ(d.size(), QSize(twips(4140), twips(765)));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.Text1->geometry(), twipsRect(90, 300, 1215, 360));
    EXPECT_EQ(d.OK->geometry(), twipsRect(3270, 210, 420, 360));
    EXPECT_EQ(d.Label->geometry(), twipsRect(75, 60, 2700, 270));
    EXPECT_EQ(d.OK->text(), "OK");
    EXPECT_EQ(d.Label->text(), "Enter letter");
    EXPECT_EQ(d.Label->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_TRUE(d.Label->autoFillBackground());
    EXPECT_TRUE(d.font().bold());
    EXPECT_TRUE(d.Text1->font().bold());
    EXPECT_EQ(d.Text1->maxLength(), 5);
    EXPECT_EQ(d.findChildren<QPushButton*>().size(), 1);  // no Cancel

    const Qt::WindowFlags flags = d.windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::FramelessWindowHint);  // keeps its border
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                Qt::WindowMinMaxButtonsHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(flags & hint) << hint;
    EXPECT_EQ(d.OK->nextInFocusChain(), d.Text1);
}

TEST(GetGuessFrm, PositionIsThePanelOnTheScreenOffsetDownAndRight) {
    struct Case { QPoint panel; QPoint clientOrigin; QPoint expected; };
    const Case cases[] = {
        {{336, 152}, {0, 0}, {343, 252}},
        {{336, 152}, {400, 230}, {743, 482}},
        {{0, 0}, {-1280, 0}, {-1273, 100}},  // a main window on a screen left of the primary one
    };
    for (const auto& c : cases) EXPECT_EQ(practice::guessDialogPosition(c.panel, c.clientOrigin), c.expected);
}

TEST(GetGuessFrm, InsideTheMainWindowTheBoxIsMovedOnlyAsFarAsItTakesToLieWholeWithinThePanel) {
    struct Case { QRect panel; QPoint expected; const char* why; };
    const QSize box(twips(4140), twips(765));  // 276 x 51
    const Case cases[] = {
        // The designed panel: 1500 twips down would end 105 twips below it; the box goes up 7 px.
        {twipsRect(4905, 4260, 4380, 2160), {327 + 7, 284 + 144 - 51}, "designed panel"},
        {{10, 20, 400, 200}, {17, 120}, "room enough: the designed offset"},
        {{10, 20, 400, 150}, {17, 119}, "one pixel short"},
        {{10, 20, 280, 200}, {14, 120}, "narrow: moved left"},
        {{10, 20, 200, 40}, {10, 20}, "smaller than the box: at the panel's top left"},
    };
    for (const auto& c : cases) {
        const QPoint at = practice::guessBoxInPanel(c.panel, box);
        EXPECT_EQ(at, c.expected) << c.why;
        if (c.panel.width() >= box.width() && c.panel.height() >= box.height()) {
            EXPECT_TRUE(c.panel.contains(QRect(at, box))) << c.why;
        }
    }
}

TEST(GetGuessFrm, AsksModallyUnderTheSelfTestPanelAndStartsEmptyEveryTime) {
    MainWindow main;
    const QPoint underPanel = main.panel->mapToGlobal(QPoint(0, 0)) + QPoint(twips(100), twips(1500));
    QString guess = QStringLiteral("left over");
    QStringList seen;
    for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("-.")}) {
        GuessDialogAnswer answer([&](GetGuessFrm& d) {
            EXPECT_EQ(d.pos(), underPanel);
            EXPECT_EQ(d.parentWidget(), &main.window);
            EXPECT_EQ(QApplication::activeModalWidget(), &d);
            EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == d.Text1; }));
            seen << d.Label->text() + "|" + d.Text1->text() + "|" + guess;
            QTest::keyClicks(d.Text1, typed);
            QTest::keyClick(d.Text1, Qt::Key_Return);
        });
        GetGuessFrm::ask(&main.window, main.panel, QStringLiteral("Enter code for ") + typed, guess);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(guess, typed);
        EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &main.window; }));
    }
    // The box is empty at each question, and opening never clears the last answer.
    EXPECT_EQ(seen, (QStringList{"Enter code for abc||left over", "Enter code for -.||abc"}));
}

TEST(GetGuessFrm, EnterOrOkHandsBackTheEntryUnchanged) {
    struct Case { const char* typed; std::function<void(GetGuessFrm&)> confirm; const char* guess; };
    const Case cases[] = {
        {" ab ", [](GetGuessFrm& d) { QTest::keyClick(d.Text1, Qt::Key_Return); }, " ab "},
        {".-", [](GetGuessFrm& d) { QTest::keyClick(d.Text1, Qt::Key_Enter, Qt::KeypadModifier); }, ".-"},
        {"Q", [](GetGuessFrm& d) { QTest::mouseClick(d.OK, Qt::LeftButton); }, "Q"},
        {"", [](GetGuessFrm& d) { QTest::keyClick(d.Text1, Qt::Key_Return); }, ""},
        {"abcdefg", [](GetGuessFrm& d) { QTest::keyClick(d.Text1, Qt::Key_Return); }, "abcde"},
        {"-..-.", [](GetGuessFrm& d) { d.OK->setFocus(); QTest::keyClick(d.OK, Qt::Key_Return); }, "-..-."},
    };
    MainWindow main;
    for (const auto& c : cases) {
        QString guess = QStringLiteral("before");
        int accepted = 0;
        GuessDialogAnswer answer([&](GetGuessFrm& d) {
            QObject::connect(&d, &QDialog::accepted, [&] { ++accepted; });
            QTest::keyClicks(d.Text1, c.typed);
            c.confirm(d);
            EXPECT_FALSE(d.isVisible()) << c.typed;
        });
        GetGuessFrm::ask(&main.window, main.panel, QStringLiteral("Enter Letter"), guess);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(guess, c.guess) << c.typed;
        EXPECT_EQ(accepted, 1) << c.typed;
    }
}

TEST(GetGuessFrm, EscapeAndCloseRequestsLeaveItOpen) {
    MainWindow main;
    QString guess = QStringLiteral("before");
    QStringList seen;
    GuessDialogAnswer answer([&](GetGuessFrm& d) {
        QTest::keyClicks(d.Text1, "e");
        QTest::keyClick(d.Text1, Qt::Key_Escape);
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.close());
        EXPECT_FALSE(d.windowHandle()->close());  // what a window manager's close button sends
        QTest::qWait(20);
        seen << QStringLiteral("%1 %2 %3").arg(d.isVisible()).arg(d.Text1->text(), guess);
        d.OK->click();
    });
    GetGuessFrm::ask(&main.window, main.panel, QStringLiteral("Enter Letter"), guess);
    EXPECT_EQ(seen, QStringList{"1 e before"});
    EXPECT_EQ(guess, "e");
}

// Where no window can be placed, the dialog is drawn inside the main window under the panel.
struct MainWindowWithButton : MainWindow {
    QPushButton* go = new QPushButton(QStringLiteral("&Go"), &window);
    int pressed = 0;
    MainWindowWithButton() {
        go->setGeometry(10, 10, 60, 24);
        go->show();
        QObject::connect(go, &QPushButton::clicked, [this] { ++pressed; });
    }
};

TEST(GetGuessFrm, InsideTheMainWindowItSitsWholeInThePanelWithoutATitleAndAnswersWithEnter) {
    MainWindowWithButton main;
    const QPoint underPanel = main.panel->pos() + QPoint(twips(100), twips(2160 - 765));
    QString guess;
    GuessDialogAnswer answer([&](GetGuessFrm& d) {
        EXPECT_EQ(d.form(), GetGuessFrm::Form::InsideMainWindow);
        EXPECT_FALSE(d.isWindow());
        EXPECT_EQ(d.parentWidget(), &main.window);
        EXPECT_EQ(d.pos(), underPanel);
        EXPECT_EQ(d.size(), QSize(twips(4140), twips(765)));
        EXPECT_TRUE(main.panel->geometry().contains(d.geometry()));
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == d.Text1; }));
        QTest::keyClicks(QApplication::focusWidget(), "ab");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    GetGuessFrm::ask(&main.window, main.panel, QStringLiteral("Enter Letter"), guess,
                     GetGuessFrm::Form::InsideMainWindow);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(guess, "ab");
    EXPECT_EQ(main.window.findChildren<GetGuessFrm*>().size(), 0);
}

TEST(GetGuessFrm, InsideTheMainWindowItKeepsEveryInputAndCloseRequestFromTheRestOfIt) {
    MainWindowWithButton main;
    QString guess;
    QStringList seen;
    GuessDialogAnswer answer([&](GetGuessFrm& d) {
        QTest::mouseClick(main.go, Qt::LeftButton);
        QTest::keyClick(d.Text1, Qt::Key_G, Qt::AltModifier);  // the button's access key
        QTest::keyClick(main.go, Qt::Key_Space);
        EXPECT_FALSE(main.window.close());
        EXPECT_FALSE(main.window.windowHandle()->close());
        QTest::qWait(20);
        // Tab goes round the box and OK, never out to the main window.
        QStringList focus;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QWidget* f = QApplication::focusWidget();
            focus << (f == d.Text1 ? "Text1" : f == d.OK ? "OK" : "other");
        }
        seen << QStringLiteral("pressed %1 visible %2 %3 %4").arg(main.pressed).arg(main.window.isVisible())
                    .arg(d.isVisible()).arg(focus.join(' '));
        QTest::keyClicks(d.Text1, "x");
        QTest::keyClick(d.Text1, Qt::Key_Return);
    });
    GetGuessFrm::ask(&main.window, main.panel, QStringLiteral("Enter Letter"), guess,
                     GetGuessFrm::Form::InsideMainWindow);
    EXPECT_EQ(seen, QStringList{"pressed 0 visible 1 1 OK Text1 OK"});
    EXPECT_EQ(guess, "x");
    // Once answered, the main window takes its input again.
    QTest::mouseClick(main.go, Qt::LeftButton);
    EXPECT_EQ(main.pressed, 1);
}

}  // namespace
