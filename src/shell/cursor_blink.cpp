#include "shell/cursor_blink.h"

#include <QApplication>
#include <QEvent>

namespace shell {

CursorBlinkTimeout::CursorBlinkTimeout(int timeoutMs, QObject* parent)
    : QObject(parent), m_flashTime(QApplication::cursorFlashTime()) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(timeoutMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { stop(); });
    qApp->installEventFilter(this);
    m_timer.start();
}

CursorBlinkTimeout::~CursorBlinkTimeout() {
    if (m_stopped) QApplication::setCursorFlashTime(m_flashTime);
}

bool CursorBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
        restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CursorBlinkTimeout::stop() {
    if (m_stopped || m_flashTime <= 0) return;
    m_stopped = true;
    QApplication::setCursorFlashTime(0);  // the cursor stays shown, still
}

void CursorBlinkTimeout::restart() {
    if (m_stopped) {
        m_stopped = false;
        QApplication::setCursorFlashTime(m_flashTime);
    }
    m_timer.start();
}

}  // namespace shell
