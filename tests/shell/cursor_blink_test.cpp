// The text cursor stops blinking once the user leaves the program alone, and blinks again at the
// next input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "shell/cursor_blink.h"

namespace {

// Qt's own QTRY_ macros only return from a failing check, which GoogleTest cannot see.
bool stopsBlinking(const shell::CursorBlinkTimeout& timeout) {
    return QTest::qWaitFor([&] { return !timeout.blinking(); }, 5000);
}

TEST(CursorBlinkTimeout, StopsAfterTheTimeoutBlinksAgainAtInputAndLeavesTheDesktopsTimeAtTheEnd) {
    QApplication::setCursorFlashTime(1000);
    QPlainTextEdit box;
    box.show();
    box.setFocus();
    {
        shell::CursorBlinkTimeout timeout(100);
        EXPECT_TRUE(timeout.blinking());
        ASSERT_TRUE(stopsBlinking(timeout));
        EXPECT_EQ(QApplication::cursorFlashTime(), 0);

        QTest::keyClick(&box, Qt::Key_A);
        EXPECT_TRUE(timeout.blinking());
        EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
        EXPECT_EQ(box.toPlainText(), "a");  // the input itself still reaches the box

        ASSERT_TRUE(stopsBlinking(timeout));
        QTest::mouseClick(box.viewport(), Qt::LeftButton);
        EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
        ASSERT_TRUE(stopsBlinking(timeout));
    }
    EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
}

TEST(CursorBlinkTimeout, ADesktopWithoutBlinkingIsLeftAsItIs) {
    QApplication::setCursorFlashTime(0);
    {
        shell::CursorBlinkTimeout timeout(50);
        QTest::qWait(200);
        EXPECT_EQ(QApplication::cursorFlashTime(), 0);
    }
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);
    QApplication::setCursorFlashTime(1000);
}

}  // namespace
