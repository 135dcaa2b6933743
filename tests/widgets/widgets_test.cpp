#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QWidget>

#include "support/qt_printers.h"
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

// A 560 x 480 window framed by 2 px with a 24 px title bar (564 x 506 outside), centred on its
// owner: moved in from the edges it would cross, made smaller only where the screen is smaller.
TEST(PlaceWithin, KeepsTheFramedWindowWhollyOnTheAvailableScreen) {
    const QSize size(560, 480);
    const QMargins frame(2, 24, 2, 2);
    struct Case { const char* what; QRect available; QPoint centre; QMargins frame; QRect placed; };
    const Case cases[] = {
        {"room all round", {0, 0, 1280, 1024}, {640, 512}, frame, {360, 283, 560, 480}},
        {"owner low on a 1280 x 1024 screen", {0, 0, 1280, 1024}, {640, 799}, frame, {360, 542, 560, 480}},
        {"1366 x 768 laptop under a 27 px panel, owner low", {0, 27, 1366, 741}, {683, 700}, frame, {403, 286, 560, 480}},
        {"owner high under that panel", {0, 27, 1366, 741}, {683, 100}, frame, {403, 51, 560, 480}},
        {"1024 x 600 netbook over a 24 px panel", {0, 0, 1024, 576}, {512, 300}, frame, {232, 71, 560, 480}},
        {"640 x 400: made lower to fit", {0, 0, 640, 400}, {320, 200}, frame, {40, 24, 560, 374}},
        {"480 x 400: made smaller both ways", {0, 0, 480, 400}, {240, 200}, frame, {2, 24, 476, 374}},
        {"second screen, owner across the edge", {1920, 0, 1280, 1024}, {1900, 100}, frame, {1922, 24, 560, 480}},
        {"owner past the right and bottom edges", {0, 0, 1280, 1024}, {1400, 1100}, frame, {718, 542, 560, 480}},
        {"no frame known", {0, 0, 800, 600}, {700, 500}, QMargins(), {240, 120, 560, 480}},
    };
    for (const Case& c : cases) {
        const QRect placed = widgets::placeWithin(c.available, size, c.frame, c.centre);
        EXPECT_EQ(placed, c.placed) << c.what;
        EXPECT_TRUE(c.available.contains(placed.marginsAdded(c.frame))) << c.what;
    }
}

}  // namespace
