#include "widgets/centring.h"

#include <QEvent>
#include <QWidget>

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

}  // namespace widgets
