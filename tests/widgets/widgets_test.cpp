#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QWidget>

#include "widgets/centring.h"
#include "widgets/colours.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"

namespace {

TEST(Twips, RoundToTheNearestPixelSymmetricallyAboutZero) {
    struct Case {
        int twips, pixels;
    } const cases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {22, 1}, {23, 2}, {1815, 121},
                       {-7, 0}, {-8, -1}, {-23, -2}};
    for (const auto& c : cases) EXPECT_EQ(widgets::twips(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(widgets::toTwips(121), 1815);
    EXPECT_EQ(widgets::twipsRect(1815, 600, 1215, 1980), QRect(121, 40, 81, 132));
}

// Every window takes its fonts from here, so a designed name must reach an installed face
// whichever window asks first.
TEST(DesignFont, DesignedNamesReachTheirStandInsBoldUnlessAskedOtherwise) {
    struct Case {
        const char* family;
        const char* face;
        bool fixedPitch;
    } const cases[] = {{"MS Sans Serif", "Liberation Sans", false},
                       {"Arial", "Liberation Sans", false},
                       {"Courier", "Liberation Mono", true},
                       {"Courier New", "Liberation Mono", true}};
    for (const auto& c : cases) {
        const QFont font = widgets::designFont(QString::fromLatin1(c.family), 9.75);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QString::fromLatin1(c.face)) << c.family;
        EXPECT_EQ(info.fixedPitch(), c.fixedPitch) << c.family;
        EXPECT_TRUE(font.bold()) << c.family;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.75);
    }
    EXPECT_FALSE(widgets::designFont(QStringLiteral("Courier"), 12, false).bold());
    EXPECT_EQ(widgets::msSansSerif().pointSizeF(), 8.25);
}

TEST(SetBackground, PaintsTheWidgetInThatColourAndLeavesItsTextColour) {
    QWidget w;
    const QColor text = w.palette().color(QPalette::WindowText);
    widgets::setBackground(&w, QColor(0, 255, 255));
    EXPECT_TRUE(w.autoFillBackground());
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0, 255, 255));
    EXPECT_EQ(w.palette().color(QPalette::WindowText), text);
}

// The offscreen platform frames a window when it is shown, as a window manager does.
TEST(CentreOnceFramed, CentresAgainOnceWhenTheFrameShowsUnlessTheWindowWasMovedAway) {
    const QEvent activate(QEvent::WindowActivate);
    const QEvent move(QEvent::Move);
    const QEvent resize(QEvent::Resize);
    struct Case {
        const char* name;
        bool movedAway;
        bool centredAgain;
    } const cases[] = {{"left where it was centred", false, true}, {"moved away by the user", true, false}};
    for (const auto& c : cases) {
        QWidget w;
        w.resize(200, 100);
        widgets::CentreOnceFramed centring;
        centring.moveTo(w, QPoint(100, 80));
        EXPECT_EQ(w.pos(), QPoint(100, 80)) << c.name;
        EXPECT_FALSE(centring.due(w, activate)) << c.name << ": not shown yet";
        if (c.movedAway) w.move(300, 300);
        w.show();
        QApplication::processEvents();
        ASSERT_NE(w.frameGeometry().size(), w.size()) << "no frame to test with";
        EXPECT_FALSE(centring.due(w, resize)) << c.name;
        EXPECT_EQ(centring.due(w, move), c.centredAgain) << c.name;
        EXPECT_FALSE(centring.due(w, activate)) << c.name << ": only once";
    }
    // Centred on its outer size already: nothing is due.
    QWidget w;
    w.resize(200, 100);
    w.show();
    QApplication::processEvents();
    widgets::CentreOnceFramed centring;
    centring.moveTo(w, QPoint(100, 80));
    EXPECT_FALSE(centring.due(w, activate));
}

}  // namespace
