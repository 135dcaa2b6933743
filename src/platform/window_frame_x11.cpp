#include "platform/window_frame.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

class ClickOrFocusWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    ClickOrFocusWatch(QObject& owner, std::function<void()> then) : QObject(&owner), m_then(std::move(then)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ClickOrFocusWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto type = static_cast<const xcb_generic_event_t*>(message)->response_type & ~0x80;
        // A window manager's iconic state arrives as a change of a property of the window.
        if (type == XCB_BUTTON_PRESS || type == XCB_FOCUS_IN || type == XCB_PROPERTY_NOTIFY)
            QTimer::singleShot(0, this, [this] { m_then(); });
        return false;
    }

private:
    std::function<void()> m_then;
};

// The X server's connection, where the program runs on X11.
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atom of `name`; with `onlyIfExists`, none (0) when no client has made it yet.
xcb_atom_t atomNamed(xcb_connection_t* c, const char* name, bool onlyIfExists) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// How long a compositor may take to hand a window the keyboard it was asked to give it.
constexpr std::chrono::milliseconds kActivationGrace{300};

}  // namespace

void askForTitleOnly(QWidget& window) {
    xcb_connection_t* c = x11Connection();
    if (!c) return;
    const xcb_atom_t atom = atomNamed(c, "_MOTIF_WM_HINTS", false);
    if (atom == XCB_ATOM_NONE) return;
    const MotifHints hints = titleOnlyHints();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom, atom, 32, 5,
                        &hints);
    xcb_flush(c);
}

void onClickOrFocus(QObject& owner, std::function<void()> then) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) new ClickOrFocusWatch(owner, std::move(then));
}

void takeBackKeyboard(QWidget& window) {
    xcb_connection_t* c = x11Connection();
    QWindow* handle = window.windowHandle();
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!c || handle == nullptr || !window.isVisible() || (focus != nullptr && focus->isVisible()) ||
        QApplication::activeModalWidget() != nullptr)
        return;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply) return;
    const auto own = static_cast<xcb_window_t>(window.winId());
    const bool ours = reply->focus == own;
    std::free(reply);
    if (!ours) return;
    // The toolkit takes keys to the window it last saw the focus come to: it is to see it come
    // to this one, so the focus goes to the root window and straight back.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, screen->root, XCB_CURRENT_TIME);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, own, XCB_CURRENT_TIME);
    xcb_flush(c);
}

bool outOfSight(const QWidget& window) {
    if (window.isMinimized()) return true;
    // An X11 window manager's iconic state reaches Qt late or not at all: read it.
    xcb_connection_t* c = x11Connection();
    if (!c || window.windowHandle() == nullptr) return false;
    const xcb_atom_t wmState = atomNamed(c, "WM_STATE", true);
    if (wmState == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window.winId()), wmState, wmState, 0, 1), nullptr);
    if (!reply) return false;
    constexpr std::uint32_t kIconicState = 3;
    const bool iconic = reply->format == 32 && xcb_get_property_value_length(reply) >= 4 &&
                        *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) == kIconicState;
    std::free(reply);
    return iconic;
}


void bringBack(QWidget& window) {
    if (onWayland()) {
        // A compositor tells its clients nothing of minimising, may honour a later activation of
        // another window of the program instead, or none at all. If the window has not got the
        // keyboard in a moment while the program still has it, it is shown afresh.
        // The toolkit asks the compositor to activate each window that gets the keyboard, as
        // soon as it has handled that: asked from the event loop, this window's request comes
        // after the one for a blocked window that just got it, and a compositor that honours
        // both in turn ends on this one.
        QTimer::singleShot(0, &window, [&window] { window.activateWindow(); });
        QTimer::singleShot(kActivationGrace, &window, [&window] {
            if (window.isVisible() && !window.isActiveWindow() && QGuiApplication::focusWindow() != nullptr)
                showAfresh(window);
        });
        return;
    }
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
    xcb_connection_t* c = x11Connection();
    if (!c || window.windowHandle() == nullptr) return;
    const xcb_atom_t atom = atomNamed(c, "_NET_ACTIVE_WINDOW", false);
    if (atom == XCB_ATOM_NONE) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = atom;
    event.data.data32[0] = 2;  // as a pager or task bar asks, which window managers obey
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}


}  // namespace platform
