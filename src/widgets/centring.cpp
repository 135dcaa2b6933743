#include "widgets/centring.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace widgets {

void CentreOnceFramed::moveTo(QWidget& window, QPoint at) {
    m_centredOnFrame = window.frameGeometry().size() != window.size();
    m_centredAt = at;
    window.move(at);
}

bool CentreOnceFramed::due(const QWidget& window, const QEvent& event) {
    if (m_centredOnFrame || !window.isVisible()) return false;
    if (event.type() != QEvent::Move && event.type() != QEvent::WindowActivate) return false;
    if (window.frameGeometry().size() == window.size()) return false;
    m_centredOnFrame = true;
    return window.pos() == m_centredAt || window.geometry().topLeft() == m_centredAt;
}

QRect placeWithin(const QRect& available, QSize size, const QMargins& frame, QPoint centre) {
    const QSize room = available.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
    const QSize outerSize = size.boundedTo(room).grownBy(frame);
    QRect outer(centre - QPoint(outerSize.width() / 2, outerSize.height() / 2), outerSize);
    outer.moveTo(std::clamp(outer.left(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())),
                 std::clamp(outer.top(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
    return outer.marginsRemoved(frame);
}

}  // namespace widgets
