#pragma once
// The arithmetic that places the banner and the About window and lays out About's controls.
// All values are twips; "/" on int is the integer division the layout is written with.
#include <optional>

namespace shell {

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

// A window of the given size centred on a screen of the given size.
TwipsPoint centreOnScreen(int screenWidth, int screenHeight, int width, int height);

// About's position: centred on the main window, or on the screen while there is none.
TwipsPoint centreOnMainWindow(const std::optional<TwipsRect>& mainWindow, int screenWidth,
                              int screenHeight, int width, int height);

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

}  // namespace shell
