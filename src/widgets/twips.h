#pragma once
#include <QRect>
#include <cmath>

namespace widgets {

// Layouts are written in twips, as designed: 15 twips per logical pixel. Qt scales logical
// pixels on high-DPI screens.
constexpr int kTwipsPerPixel = 15;

constexpr int twips(int n) {
    return static_cast<int>(n >= 0 ? (n + kTwipsPerPixel / 2) / kTwipsPerPixel
                                   : -((-n + kTwipsPerPixel / 2) / kTwipsPerPixel));
}
constexpr int toTwips(int pixels) { return pixels * kTwipsPerPixel; }

inline QRect twipsRect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}

}  // namespace widgets
