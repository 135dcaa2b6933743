#include "platform/window_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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
                if (m_window.windowState() & kTaken) m_window.setWindowState(m_window.windowState() & ~kTaken);
            });
        return false;
    }

private:
    static constexpr Qt::WindowStates kTaken = Qt::WindowMaximized | Qt::WindowFullScreen;
    QWidget& m_window;
};

}  // namespace

MotifHints titleOnlyHints() {
    MotifHints h;
    h.flags = kHintsFunctions | kHintsDecorations;
    h.functions = kFunctionMove;
    h.decorations = kDecorationBorder | kDecorationTitle;
    return h;
}

void keepNormalState(QWidget& window) { new NormalStateKeeper(window); }

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool toolkitDrawsFrame(const QWidget& shownWindow) {
    // A frame drawn by the compositor leaves the surface no margins; one drawn by the toolkit
    // surrounds the window's contents on its own surface.
    const QWindow* handle = shownWindow.windowHandle();
    return onWayland() && handle != nullptr && !handle->frameMargins().isNull();
}

}  // namespace platform
