#include "shell/window_arithmetic.h"

namespace shell {

TwipsPoint centreOnScreen(int screenWidth, int screenHeight, int width, int height) {
    return {(screenWidth - width) / 2, (screenHeight - height) / 2};
}

TwipsPoint centreOnMainWindow(const std::optional<TwipsRect>& mainWindow, int screenWidth,
                              int screenHeight, int width, int height) {
    // Each half is divided on its own, as the layout was designed; the result can differ
    // by one twip from halving the sum.
    int cx = screenWidth / 2;
    int cy = screenHeight / 2;
    if (mainWindow) {
        cx = mainWindow->left + mainWindow->width / 2;
        cy = mainWindow->top + mainWindow->height / 2;
    }
    return {cx - width / 2, cy - height / 2};
}

AboutLayout layoutAbout(const AboutMeasures& m) {
    AboutLayout l;
    const int c = m.formWidth / 2;
    l.panelLeft = c - m.panel.width / 2;

    // The icon in the middle of the gap left of the panel, the faces in the gap right of it,
    // all on the panel's vertical middle.
    const int mid = m.panel.top + m.panel.height / 2;
    l.icon = {l.panelLeft / 2 - m.iconWidth / 2, mid - m.iconHeight / 2};
    const int right = l.panelLeft + m.panel.width;
    const int gap = m.formWidth - right;
    const int gx = right + gap / 2;
    l.image1 = {gx - m.image1Width / 2, mid - m.image1Height / 2};
    l.image2 = {gx - m.image1Width / 2, mid - m.image2Height / 2};

    const int panelMiddle = m.panel.width / 2;
    l.titleLeft = panelMiddle - m.titleWidth / 2;
    l.versionLeft = panelMiddle - m.versionWidth / 2;
    l.compatibilityLeft = panelMiddle - m.compatibilityWidth / 2;

    l.descriptionLeft = c - m.descriptionWidth / 2;
    l.copyRightLeft = c - m.copyRightWidth / 2;
    l.warningLeft = c - m.warningWidth / 2;
    l.okLeft = c - m.okWidth / 2;

    l.lineX1 = 300;
    l.lineX2 = m.formWidth - 300;
    return l;
}

}  // namespace shell
