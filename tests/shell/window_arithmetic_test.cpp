#include <gtest/gtest.h>

#include <vector>

#include "shell/face_animation.h"
#include "shell/version_info.h"
#include "shell/window_arithmetic.h"

namespace {

using shell::TwipsPoint;
using shell::TwipsRect;

TEST(Version, BannerAndAboutShowMajorDotMinor) {
    const shell::VersionInfo& v = shell::versionInfo();
    EXPECT_EQ(v.productName, "Dittley");
    EXPECT_EQ(v.title, "Dittley");
    EXPECT_EQ(v.comments, "Practice Morse Code Oscillator");
    EXPECT_FALSE(v.copyright.isEmpty());
    EXPECT_EQ((std::vector<int>{v.major, v.minor, v.revision}), (std::vector<int>{2, 0, 11}));
    EXPECT_EQ(shell::shortVersion(v), "2.0");
    EXPECT_EQ(shell::shortVersion({"", "", "", "", 12, 34, 5}), "12.34");
}

TEST(Centring, BannerOnTheScreenDividesWholeTwips) {
    // 1024 x 768 pixels; an odd difference loses its half twip.
    EXPECT_EQ(shell::centreOnScreen(15360, 11520, 6315, 3210), (TwipsPoint{4522, 4155}));
    // A screen far beyond 16-bit twips: 7680 x 4320 pixels.
    EXPECT_EQ(shell::centreOnScreen(115200, 64800, 6315, 3210), (TwipsPoint{54442, 30795}));
}

TEST(Centring, AboutOnTheMainWindowWhereverItIs) {
    struct Case {
        const char* what;
        TwipsRect main;
        TwipsPoint expected;
    };
    const Case cases[] = {
        // cx = 2700 + 9690 / 2 = 7545; Left = 7545 - 5910 / 2 = 4590 (each half divided alone).
        {"centred main window", {2700, 1800, 9690, 7335}, {4590, 2467}},
        {"the same window moved", {300, 9000, 9690, 7335}, {2190, 9667}},
        {"positions past 32767 twips", {60000, 40000, 9690, 7335}, {61890, 40667}},
        {"a window partly off the left of the screen", {-3000, 0, 9690, 7335}, {-1110, 667}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::centreOnMainWindow(c.main, 28800, 16200, 5910, 6000), c.expected) << c.what;
    // Each half is divided alone: 4845 - 2955, not (9690 - 5911) \ 2 = 1889.
    EXPECT_EQ(shell::centreOnMainWindow(TwipsRect{0, 0, 9690, 7336}, 28800, 16200, 5911, 6001),
              (TwipsPoint{1890, 668}));
}

TEST(Centring, AboutWithoutAMainWindowCentresOnTheScreen) {
    EXPECT_EQ(shell::centreOnMainWindow(std::nullopt, 57600, 32400, 5910, 6000), (TwipsPoint{25845, 13200}));
}

shell::AboutMeasures designedAbout() {
    shell::AboutMeasures m;
    m.formWidth = 5820;
    m.panel = {1005, 135, 4020, 1230};
    m.iconWidth = 660;
    m.iconHeight = 645;
    m.image1Width = m.image1Height = m.image2Height = 480;
    m.titleWidth = 3270;
    m.versionWidth = 255;
    m.compatibilityWidth = 3525;
    m.descriptionWidth = 2850;
    m.copyRightWidth = 3990;
    m.warningWidth = 4515;
    m.okWidth = 1095;
    return m;
}

TEST(AboutLayout, PanelIconAndFacesAsTheLoadStepsPlaceThem) {
    const shell::AboutLayout l = shell::layoutAbout(designedAbout());
    EXPECT_EQ(l.panelLeft, 900);                        // 2910 - 2010
    EXPECT_EQ(l.icon, (TwipsPoint{120, 428}));           // 900 \ 2 - 330; 750 - 322
    EXPECT_EQ(l.image1, (TwipsPoint{5130, 510}));        // gap right of the panel: 4920 + 450 - 240
    EXPECT_EQ(l.image2, l.image1);                       // the faces lie on top of each other
    EXPECT_EQ(l.lineX1, 300);
    EXPECT_EQ(l.lineX2, 5520);
}

TEST(AboutLayout, FacesStayOnTopOfEachOtherWhenTheSecondIsTaller) {
    shell::AboutMeasures m = designedAbout();
    m.image2Height = 600;
    const shell::AboutLayout l = shell::layoutAbout(m);
    EXPECT_EQ(l.image2.left, l.image1.left);
    EXPECT_EQ(l.image2.top + 600 / 2, l.image1.top + 480 / 2);  // same vertical middle
}

TEST(AboutLayout, LabelsAreCentredWithTheirFinalWidths) {
    // A copyright line of any length, odd widths included, centres on the window's middle.
    for (int copyRight : {15, 855, 3990, 4001, 5820, 7000}) {
        shell::AboutMeasures m = designedAbout();
        m.copyRightWidth = copyRight;
        m.descriptionWidth = copyRight + 1;
        const shell::AboutLayout l = shell::layoutAbout(m);
        EXPECT_EQ(l.copyRightLeft, 2910 - copyRight / 2) << copyRight;
        EXPECT_EQ(l.descriptionLeft, 2910 - (copyRight + 1) / 2) << copyRight;
    }
    const shell::AboutLayout l = shell::layoutAbout(designedAbout());
    EXPECT_EQ(l.warningLeft, 2910 - 2257);
    EXPECT_EQ(l.okLeft, 2910 - 547);
    // Inside the panel, on the panel's own middle.
    EXPECT_EQ(l.titleLeft, 2010 - 1635);
    EXPECT_EQ(l.versionLeft, 2010 - 127);
    EXPECT_EQ(l.compatibilityLeft, 2010 - 1762);
}

// Runs the animation against virtual time: the timer fires whenever its interval has run out
// since it was last (re)started, as a restarted timer does.
struct Change {
    int at;
    shell::Face front;
    friend bool operator==(const Change&, const Change&) = default;
};

TEST(FaceAnimation, SmileFiveHundredStraightTwoHundredInTurn) {
    std::vector<Change> changes{{0, shell::Face::Smile}};
    int interval = shell::kSmileInterval;
    int started = 0;
    for (int now = 0; now <= 1400; ++now) {
        if (now - started < interval) continue;
        const shell::FaceStep step = shell::nextFace(interval);
        interval = step.nextInterval;
        started = now;
        changes.push_back({now, step.front});
    }
    using shell::Face;
    EXPECT_EQ(changes, (std::vector<Change>{{0, Face::Smile}, {500, Face::Straight}, {700, Face::Smile},
                                            {1200, Face::Straight}, {1400, Face::Smile}}));
}

}  // namespace
