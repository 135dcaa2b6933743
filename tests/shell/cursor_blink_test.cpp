// The text cursor stops blinking once the user leaves the program alone, and blinks again at the
// next input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "shell/cursor_blink.h"

namespace {

TEST(CursorBlinkTimeout, StopsAfterTheTimeoutBlinksAgainAtInputAndLeavesTheDesktopsTimeAtTheEnd) {
    QApplication::setCursorFlashTime(1000);
    QPlainTextEdit box;
    box.show();
    box.setFocus();
    {
        shell::CursorBlinkTimeout timeout(100);
        EXPECT_TRUE(timeout.blinking());
        QTRY_VERIFY_WITH_TIMEOUT(!timeout.blinking(), 5000);
        EXPECT_EQ(QApplication::cursorFlashTime(), 0);

        QTest::keyClick(&box, Qt::Key_A);
        EXPECT_TRUE(timeout.blinking());
        EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
        EXPECT_EQ(box.toPlainText(), "a");  // the input itself still reaches the box

        QTRY_VERIFY_WITH_TIMEOUT(!timeout.blinking(), 5000);
        QTest::mouseClick(box.viewport(), Qt::LeftButton);
        EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!timeout.blinking(), 5000);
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
