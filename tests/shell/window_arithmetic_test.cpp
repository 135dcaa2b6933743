#include <gtest/gtest.h>

#include <vector>

#include "shell/face_animation.h"
#include "shell/version_info.h"
#include "widgets/window_arithmetic.h"

namespace {

using widgets::TwipsPoint;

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

TEST(Centring, EachWindowHalvesTheRoomAsItsLayoutIsWrittenOnAnyScreen) {
    using widgets::Halving;
    struct Case {
        const char* what;
        int roomStart, roomLength, length;
        int freeRoom, eachHalfAlone, exact;
    };
    const Case cases[] = {
        // The banner on 1024 pixels: 603 free, an odd number; 4522.5 twips lose their half.
        {"banner, odd room", 0, 1024, 421, 301, 302, 302},
        {"even room", 0, 1024, 420, 302, 302, 302},
        // 4 - 3 pixels: 7 twips free (\ drops a half), 30 - 22 = 8 each half alone, 0.5 exact.
        {"one pixel free", 0, 4, 3, 0, 1, 1},
        {"an odd room, an even window", 0, 5, 2, 1, 1, 2},
        {"on a main window moved away", 180, 646, 388, 180 + 129, 180 + 129, 180 + 129},
        {"on a main window partly left of the screen", -200, 646, 387, -200 + 129, -200 + 130, -200 + 130},
        // 7680 pixels: past 16-bit twips (115200).
        {"a wide screen", 0, 7680, 421, 3629, 3630, 3630},
        {"a window larger than its room", 0, 300, 421, -60, -60, -61},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widgets::centredStart(c.roomStart, c.roomLength, c.length, Halving::FreeRoom), c.freeRoom) << c.what;
        EXPECT_EQ(widgets::centredStart(c.roomStart, c.roomLength, c.length, Halving::EachHalfAlone),
                  c.eachHalfAlone) << c.what;
        EXPECT_EQ(widgets::centredStart(c.roomStart, c.roomLength, c.length, Halving::Exact), c.exact) << c.what;
    }
}

widgets::AboutMeasures designedAbout() {
    widgets::AboutMeasures m;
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
    const widgets::AboutLayout l = widgets::layoutAbout(designedAbout());
    EXPECT_EQ(l.panelLeft, 900);                        // 2910 - 2010
    EXPECT_EQ(l.icon, (TwipsPoint{120, 428}));           // 900 \ 2 - 330; 750 - 322
    EXPECT_EQ(l.image1, (TwipsPoint{5130, 510}));        // gap right of the panel: 4920 + 450 - 240
    EXPECT_EQ(l.image2, l.image1);                       // the faces lie on top of each other
    EXPECT_EQ(l.lineX1, 300);
    EXPECT_EQ(l.lineX2, 5520);
}

TEST(AboutLayout, FacesStayOnTopOfEachOtherWhenTheSecondIsTaller) {
    widgets::AboutMeasures m = designedAbout();
    m.image2Height = 600;
    const widgets::AboutLayout l = widgets::layoutAbout(m);
    EXPECT_EQ(l.image2.left, l.image1.left);
    EXPECT_EQ(l.image2.top + 600 / 2, l.image1.top + 480 / 2);  // same vertical middle
}

TEST(AboutLayout, LabelsAreCentredWithTheirFinalWidths) {
    // A copyright line of any length, odd widths included, centres on the window's middle.
    for (int copyRight : {15, 855, 3990, 4001, 5820, 7000}) {
        widgets::AboutMeasures m = designedAbout();
        m.copyRightWidth = copyRight;
        m.descriptionWidth = copyRight + 1;
        const widgets::AboutLayout l = widgets::layoutAbout(m);
        EXPECT_EQ(l.copyRightLeft, 2910 - copyRight / 2) << copyRight;
        EXPECT_EQ(l.descriptionLeft, 2910 - (copyRight + 1) / 2) << copyRight;
    }
    const widgets::AboutLayout l = widgets::layoutAbout(designedAbout());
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
