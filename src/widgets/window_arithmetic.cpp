#include "widgets/window_arithmetic.h"

#include <cmath>

#include "widgets/twips.h"

namespace widgets {

int centredStart(int roomStart, int roomLength, int length, Halving halving) {
    const int room = toTwips(roomLength), own = toTwips(length);
    switch (halving) {
    case Halving::FreeRoom: return roomStart + twips((room - own) / 2);
    case Halving::EachHalfAlone: return roomStart + twips(room / 2 - own / 2);
    case Halving::Exact: break;
    }
    // Whole pixels differ by whole pixels: the exact half is whole or a half pixel.
    return roomStart + static_cast<int>(std::lround((roomLength - length) / 2.0));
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

}  // namespace widgets
