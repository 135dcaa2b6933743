#include "platform/window_frame.h"

#include <windows.h>

#include <QWidget>

namespace platform {

// A caption without a system menu has no buttons: Windows' own form of a title-only frame. The
// frame is fixed, as the window's size is.
void askForTitleOnly(QWidget& window) {
    const auto hwnd = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE,
                      (style | WS_CAPTION) & ~(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Windows itself keeps a modal window in front of the windows it blocks and hands it the focus
// back with the keyboard, and places a dialog on its owner.
void onClickOrFocus(QObject&, std::function<void()>) {}
void takeBackKeyboard(QWidget&) {}
void tellCompositorModal(QWidget&) {}

bool outOfSight(const QWidget& window) {
    return window.isMinimized() || (window.windowHandle() != nullptr && IsIconic(reinterpret_cast<HWND>(window.winId())));
}

void bringBack(QWidget& window) {
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
}

}  // namespace platform
