#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "shell/about_frm.h"
#include "shell/face_animation.h"
#include "shell/main_window_ref.h"
#include "shell/version_info.h"
#include "support/test_window.h"
#include "widgets/twips.h"

namespace {

using fakes::TestWindow;
using shell::AboutFrm;

// The face in front is the later of the two among their siblings.
shell::Face frontFace(const AboutFrm& a) {
    const QObjectList& order = a.children();
    return order.indexOf(a.Image1) > order.indexOf(a.Image2) ? shell::Face::Smile : shell::Face::Straight;
}

QPoint centreOf(const QRect& r) { return {r.x() + r.width() / 2, r.y() + r.height() / 2}; }

TEST(AboutFrm, OpensCentredOnTheMainWindowAndFollowsItWhenMoved) {
    TestWindow t;
    for (const QPoint at : {QPoint(40, 30), QPoint(300, 200)}) {
        t->move(at);
        AboutFrm about(shell::MainWindowRef);
        EXPECT_LE((centreOf(about.frameGeometry()) - centreOf(t->frameGeometry())).manhattanLength(), 1)
            << at.x() << "," << at.y();
    }
}

// The window states a widget goes through.
struct StatesSeen : QObject {
    QList<Qt::WindowStates> states;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) states << static_cast<QWidget*>(watched)->windowState();
        return false;
    }
};

TEST(AboutFrm, AMaximiseOrFullScreenFromTheWindowSystemIsTakenBack) {
    TestWindow t;
    AboutFrm about(shell::MainWindowRef);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QSize size = about.size();
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        StatesSeen seen;
        about.installEventFilter(&seen);
        // What a compositor's request comes to: the window system puts the window in that state.
        about.windowHandle()->setWindowStates(state);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return seen.states.contains(state) && about.windowState() == Qt::WindowNoState; }))
            << state << " states seen: " << seen.states.size();
        EXPECT_EQ(about.size(), size) << state;
        EXPECT_TRUE(about.isVisible());
    }
}

TEST(AboutFrm, CaptionsAndTextsFromTheVersionInformation) {
    TestWindow t;
    AboutFrm about(shell::MainWindowRef);
    const shell::VersionInfo& v = shell::versionInfo();
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.Title->text(), "Dittley");
    EXPECT_EQ(about.VersionLbl->text(), "2.0");
    EXPECT_EQ(about.Description->text(), "Practice Morse Code Oscillator");
    EXPECT_EQ(about.CopyRight->text(), v.copyright);
    EXPECT_EQ(about.Compatibility->text(), "For Microsoft  Windows 3.1, 3.11, NT and 95");
    EXPECT_EQ(about.OK->text(), "OK");
    EXPECT_EQ(about.size(), QSize(388, 378));
    EXPECT_FALSE(about.IconImage->pixmap().isNull());  // the main window's icon
}

TEST(AboutFrm, TextsCentredWithTheirFinalWidthsAndFacesStacked) {
    TestWindow t;
    AboutFrm about(shell::MainWindowRef);
    const int middle = about.width() / 2;
    // One pixel of slack: the layout is computed in twips and each half rounds down.
    for (QWidget* w : {static_cast<QWidget*>(about.Description), static_cast<QWidget*>(about.CopyRight),
                       static_cast<QWidget*>(about.Warning), static_cast<QWidget*>(about.OK),
                       static_cast<QWidget*>(about.SSPanel1)})
        EXPECT_LE(std::abs(w->geometry().center().x() + 1 - middle), 1) << w->metaObject()->className();
    const int panelMiddle = about.SSPanel1->width() / 2;
    for (QLabel* l : {about.Title, about.VersionLbl, about.Compatibility})
        EXPECT_LE(std::abs(l->geometry().center().x() + 1 - panelMiddle), 1) << l->text().toStdString();
    // The labels took their captions' widths before they were centred.
    EXPECT_EQ(about.CopyRight->width(), about.CopyRight->sizeHint().width());
    EXPECT_EQ(about.Description->width(), about.Description->sizeHint().width());
    EXPECT_EQ(about.Image1->geometry(), about.Image2->geometry());
    EXPECT_GT(about.Image1->x(), about.SSPanel1->geometry().right());
    EXPECT_LT(about.IconImage->geometry().right(), about.SSPanel1->x());
    EXPECT_EQ(about.Line1->x(), widgets::twips(300));
    EXPECT_EQ(about.Line1->geometry().right() + 1, about.width() - widgets::twips(300));
}

TEST(AboutFrm, TimerShowsTheSmileThenTheStraightFaceInTurn) {
    TestWindow t;
    AboutFrm about(shell::MainWindowRef);
    EXPECT_TRUE(about.Timer1->isActive());
    EXPECT_EQ(about.Timer1->interval(), 500);
    EXPECT_EQ(frontFace(about), shell::Face::Smile);
    about.Timer1_Timer();
    EXPECT_EQ(frontFace(about), shell::Face::Straight);
    EXPECT_EQ(about.Timer1->interval(), 200);
    about.Timer1_Timer();
    EXPECT_EQ(frontFace(about), shell::Face::Smile);
    EXPECT_EQ(about.Timer1->interval(), 500);
}

TEST(AboutFrm, OkIsTheOnlyControlThatTakesTheFocus) {
    TestWindow t;
    AboutFrm about(shell::MainWindowRef);
    QList<QWidget*> focusable;
    for (QWidget* w : about.findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) focusable << w;
    EXPECT_EQ(focusable, QList<QWidget*>{about.OK});
    EXPECT_TRUE(about.OK->isDefault());
}

TEST(AboutFrm, OnlyOkCloses) {
    TestWindow t;
    AboutFrm about(shell::MainWindowRef);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    int result = -1;
    QTimer::singleShot(0, &about, [&] {
        QTest::keyClick(&about, Qt::Key_Escape);
        about.close();  // what the window system's close request does
        EXPECT_TRUE(about.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &about);
        QTest::keyClick(about.OK, Qt::Key_Space);
    });
    QTimer::singleShot(3000, &about, [&] { about.OK_Click(); });  // keeps a failure from hanging
    result = about.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(about.Timer1->isActive());
}

TEST(AboutFrm, ChosenDuringAPlaybackHoldsItUntilClosed) {
    TestWindow t;
    t.textBox("TxtMessage")->setPlainText("EE");
    std::size_t notesWhileOpen = 99;
    bool sawAbout = false;
    // The player's first yield opens About; while it is up, nothing more sounds.
    QTimer::singleShot(0, t.w.get(), [&] {
        QTimer::singleShot(0, t.w.get(), [&] {
            auto* about = qobject_cast<AboutFrm*>(QApplication::activeModalWidget());
            sawAbout = about != nullptr;
            const std::size_t before = t.voice->notes.size();
            QTest::qWait(50);
            notesWhileOpen = t.voice->notes.size() - before;
            if (about) about->OK->click();
        });
        t.item("CopyRightNot")->trigger();
    });
    t.button("Playit")->click();
    EXPECT_TRUE(sawAbout);
    EXPECT_EQ(notesWhileOpen, 0u);
    // E, E and the closing word space: the playback went on to its end.
    EXPECT_EQ(t.voice->notes.size(), 3u);
    EXPECT_TRUE(t.button("Playit")->isEnabled());
}

}  // namespace
