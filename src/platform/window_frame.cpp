#include "platform/window_frame.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationTitle = 1u << 3;

}  // namespace

MotifHints titleOnlyHints() {
    MotifHints h;
    h.flags = kHintsFunctions | kHintsDecorations;
    h.functions = kFunctionMove;
    h.decorations = kDecorationBorder | kDecorationTitle;
    return h;
}

void askForTitleOnly(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(kName), kName), nullptr);
    if (!reply) return;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    const MotifHints hints = titleOnlyHints();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom, atom, 32, 5,
                        &hints);
    xcb_flush(c);
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool toolkitDrawsFrame(const QWidget& shownWindow) {
    // A frame drawn by the compositor leaves the surface no margins; one drawn by the toolkit
    // surrounds the window's contents on its own surface.
    const QWindow* handle = shownWindow.windowHandle();
    return onWayland() && handle != nullptr && !handle->frameMargins().isNull();
}

}  // namespace platform
