#pragma once
// The arithmetic that places the program's windows and lays out About's controls, in twips as
// the layouts are written; "/" on int is the integer division they use.

namespace widgets {

// How a centring halves the room a window leaves, as each window's layout writes it. The three
// give different pixels where the room and the window differ by an odd number of pixels.
enum class Halving {
    // (room - window) \ 2: the free twips halved, the remainder dropped (the banner, the main window).
    FreeRoom,
    // room's start + room \ 2 - window \ 2: each half divided on its own (About).
    EachHalfAlone,
    // (room - window) / 2 exactly, and the window on the nearest whole pixel, a half pixel
    // rounded away from zero (the chooser).
    Exact,
};

// Where a window `length` pixels long starts when centred on a span of the screen that starts
// at `roomStart` and is `roomLength` pixels long, all in pixels, worked out in twips with the
// halving named. Any size of screen: positions in twips may exceed a signed 16-bit number.
int centredStart(int roomStart, int roomLength, int length, Halving halving);

struct TwipsPoint {
    int left = 0;
    int top = 0;
    friend bool operator==(const TwipsPoint&, const TwipsPoint&) = default;
};

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What About's load step needs to know: the window's width and the controls' sizes, the
// auto-sized labels with the widths their final captions give them.
struct AboutMeasures {
    int formWidth = 0;
    TwipsRect panel;  // SSPanel1
    int iconWidth = 0, iconHeight = 0;
    int image1Width = 0, image1Height = 0;
    int image2Height = 0;
    int titleWidth = 0, versionWidth = 0, compatibilityWidth = 0;  // inside the panel
    int descriptionWidth = 0, copyRightWidth = 0, warningWidth = 0, okWidth = 0;
};

struct AboutLayout {
    int panelLeft = 0;
    TwipsPoint icon, image1, image2;
    int titleLeft = 0, versionLeft = 0, compatibilityLeft = 0;  // relative to the panel
    int descriptionLeft = 0, copyRightLeft = 0, warningLeft = 0, okLeft = 0;
    int lineX1 = 0, lineX2 = 0;
};

AboutLayout layoutAbout(const AboutMeasures& m);

}  // namespace widgets
