/*
 * Checks what a window looks like and how it behaves once giveOwnTitleBar has replaced its frame
 * with a bar drawn inside it. A dialog with hand-set geometry must grow by the bar's height and
 * keep its contents' arrangement, while a dialog with a layout must give the bar space through its
 * top margin. The bar is applied before show(), and positions within the window are read only
 * after it is exposed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/own_title_bar.h"

namespace {

using widgets::giveOwnTitleBar;
using widgets::ownTitleBarHeight;

// A fixed-size window laid out by hand, as the program's dialogs are.
struct HandLaidOut : QDialog {
    QLineEdit* name = new QLineEdit(this);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), this);
    QPushButton* hidden = new QPushButton(QStringLiteral("never shown"), this);
    int closes = 0;
    HandLaidOut() {
        setWindowTitle(QStringLiteral("select a text file"));
        setFixedSize(300, 120);
        name->setGeometry(10, 20, 100, 24);
        ok->setGeometry(200, 20, 80, 24);
        hidden->setGeometry(200, 60, 80, 24);
        // An explicit hide() has to survive whatever is done to the children: showing the window
        // must not bring this button up.
        hidden->hide();
        // The reverse of the creation order, in which ok would be followed by hidden. A tab order
        // rebuilt from creation order would therefore be noticed.
        setTabOrder(ok, name);
    }
    // Counts the close events themselves, so a close box that merely hid the window would leave
    // this at 0.
    void closeEvent(QCloseEvent* e) override {
        ++closes;
        QDialog::closeEvent(e);
    }
};

TEST(OwnTitleBar, ContentsMoveBelowTheBarUnchangedAndTheWindowAsksForNoFrame) {
    HandLaidOut w;
    giveOwnTitleBar(w, false);
    const int bar = ownTitleBarHeight();
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.minimumSize(), QSize(300, 120 + bar));
    EXPECT_EQ(w.maximumSize(), QSize(300, 120 + bar));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Geometry is relative to the parent. It stays at y 20 while the position in the window
    // becomes 20 + bar, so it is the parent that sits lower, not the field within it.
    EXPECT_EQ(w.name->geometry(), QRect(10, 20, 100, 24));  // within the contents, as laid out
    EXPECT_EQ(w.name->mapTo(&w, QPoint(0, 0)), QPoint(10, 20 + bar));
    EXPECT_EQ(w.ok->mapTo(&w, QPoint(0, 0)), QPoint(200, 20 + bar));
    EXPECT_TRUE(w.name->isVisible());
    EXPECT_TRUE(w.ok->isVisible());
    EXPECT_FALSE(w.hidden->isVisible());
    EXPECT_EQ(w.ok->nextInFocusChain(), w.name);  // the tab order stays
    EXPECT_EQ(w.findChildren<QToolButton*>().size(), 0);  // no close box asked for
    // The bar spans the window's top and only there.
    QWidget* top = w.childAt(w.width() / 2, bar / 2);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 300, bar));
}

TEST(OwnTitleBar, ItsCloseBoxSendsTheCloseAFrameWould) {
    HandLaidOut w;
    giveOwnTitleBar(w, true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto boxes = w.findChildren<QToolButton*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_LT(boxes.front()->mapTo(&w, QPoint(0, 0)).y(), ownTitleBarHeight());
    boxes.front()->click();
    EXPECT_EQ(w.closes, 1);
    EXPECT_FALSE(w.isVisible());
}

TEST(OwnTitleBar, AWindowWithALayoutMakesRoomInItsMargins) {
    QDialog w;
    auto* layout = new QVBoxLayout(&w);
    auto* button = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(button);
    // Read before the call, which changes the margins; the starting values come from the style.
    const QMargins before = layout->contentsMargins();
    giveOwnTitleBar(w, true);
    EXPECT_EQ(layout->contentsMargins().top(), before.top() + ownTitleBarHeight());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_GE(button->mapTo(&w, QPoint(0, 0)).y(), ownTitleBarHeight());
}

}  // namespace
