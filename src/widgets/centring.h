#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QEvent;
class QWidget;

namespace widgets {

// A top-level window is centred before it is first shown, when it has no frame yet and is
// centred on its inner size. A window manager frames it some time after it is shown; the first
// move or activation that shows the frame centres it once more, on its outer size. A window
// moved away from where it was centred stays where it was put.
class CentreOnceFramed {
public:
    // Moves `window` to `at`, the place that centres it with its present outer size.
    void moveTo(QWidget& window, QPoint at);
    // Asked from the window's event(): true when `event` is the one after which the window is
    // to be centred again (the window then calls moveTo once more).
    bool due(const QWidget& window, const QEvent& event);

private:
    bool m_centredOnFrame = false;
    QPoint m_centredAt;
};

// Where a window of inner size `size` goes, centred on `centre` and wholly within `available`
// (a screen's available geometry) with the `frame` a window manager puts around it: moved in from
// any edge it would cross, and made smaller where even all of `available` cannot hold it.
// Returns the window's inner geometry.
QRect placeWithin(const QRect& available, QSize size, const QMargins& frame, QPoint centre);

}  // namespace widgets
