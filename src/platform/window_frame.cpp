#include "platform/window_frame.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

// What every system shares; each one's own side is in window_frame_x11.cpp (with Wayland's) or
// window_frame_windows.cpp.
namespace platform {
namespace {

constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationTitle = 1u << 3;

class NormalStateKeeper final : public QObject {
public:
    explicit NormalStateKeeper(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::WindowStateChange && (m_window.windowState() & kTaken))
            QTimer::singleShot(0, this, [this] {
                // Tested again because the state may have changed before the timer fired. Clearing
                // just these bits keeps the others: a window both minimised and maximised stays
                // minimised.
                if (m_window.windowState() & kTaken) m_window.setWindowState(m_window.windowState() & ~kTaken);
            });
        return false;
    }

private:
    static constexpr Qt::WindowStates kTaken = Qt::WindowMaximized | Qt::WindowFullScreen;
    QWidget& m_window;
};

class BlockedWindowKeeper final : public QObject {
public:
    explicit BlockedWindowKeeper(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Show && m_window.windowHandle() != m_handle) {
            m_handle = m_window.windowHandle();
            if (m_handle) connect(m_handle, &QWindow::windowStateChanged, this, &BlockedWindowKeeper::stateChanged);
        }
        return false;
    }

private:
    void stateChanged(Qt::WindowState state) {
        QWidget* modal = QApplication::activeModalWidget();
        if (state != Qt::WindowMinimized || modal == nullptr || modal == &m_window || !modal->isVisible()) return;
        QTimer::singleShot(0, this, [this] {
            // The toolkit holds the window minimised now; shown afresh so, it would come back wrong.
            m_handle->setWindowStates(Qt::WindowNoState);
            showAfresh(m_window);
            if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != &m_window)
                bringBack(*modal);
        });
    }

    QWidget& m_window;
    QPointer<QWindow> m_handle;
};

}  // namespace

MotifHints titleOnlyHints() {
    MotifHints h;
    // The flags word tells which of the other fields count. The result is flags 1 + 2 = 3,
    // functions 4 and decorations 2 + 8 = 10.
    h.flags = kHintsFunctions | kHintsDecorations;
    h.functions = kFunctionMove;
    h.decorations = kDecorationBorder | kDecorationTitle;
    return h;
}


void showAfresh(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (!onWayland() || handle == nullptr || handle->handle() == nullptr || !window.isVisible()) return;
    handle->handle()->setVisible(false);
    handle->handle()->setVisible(true);
    // A new surface shows nothing until the window is painted anew.
    window.update();
}


void keepNormalState(QWidget& window) { new NormalStateKeeper(window); }

void keepInSightWhileBlocked(QWidget& window) {
    if (onWayland()) new BlockedWindowKeeper(window);
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool toolkitDrawsFrame(const QWidget& shownWindow) {
    // A frame drawn by the compositor leaves the surface no margins; one drawn by the toolkit
    // surrounds the window's contents on its own surface.
    const QWindow* handle = shownWindow.windowHandle();
    return onWayland() && handle != nullptr && !handle->frameMargins().isNull();
}

}  // namespace platform
