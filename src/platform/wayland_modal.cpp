// The modal hint of gtk_shell1, the protocol mutter offers beside xdg-shell. Its two requests
// are written out here by hand: no package ships the protocol's description.
#include <wayland-client.h>

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>

#include "platform/window_frame.h"

namespace platform {
namespace {

// gtk_surface1, as far as this program speaks it: set_modal (1) and release (5, since 4). Its
// events are declared so that the library can read them; nothing here listens to them.
const wl_message kSurfaceRequests[] = {
    {"set_dbus_properties", "?s?s?s?s?s?s", nullptr},
    {"set_modal", "", nullptr},
    {"unset_modal", "", nullptr},
    {"present", "3u", nullptr},
    {"request_focus", "3?s", nullptr},
    {"release", "4", nullptr},
};
const wl_message kSurfaceEvents[] = {
    {"configure", "a", nullptr},
    {"configure_edges", "2a", nullptr},
};
const wl_interface kGtkSurface = {"gtk_surface1", 4, 6, kSurfaceRequests, 2, kSurfaceEvents};

const wl_interface* kGetSurfaceTypes[] = {&kGtkSurface, &wl_surface_interface};
const wl_message kShellRequests[] = {
    {"get_gtk_surface", "no", kGetSurfaceTypes},
};
const wl_message kShellEvents[] = {
    {"capabilities", "u", nullptr},
};
const wl_interface kGtkShell = {"gtk_shell1", 4, 1, kShellRequests, 1, kShellEvents};

constexpr std::uint32_t kSetModal = 1, kRelease = 5, kGetGtkSurface = 0;
constexpr std::uint32_t kReleaseSince = 4;

// The compositor's gtk_shell1, bound once on a queue of this program's own, so that nothing of
// the toolkit's event handling sees it; null where there is none.
wl_proxy* gtkShell(wl_display* display) {
    static wl_proxy* shell = [display]() -> wl_proxy* {
        wl_event_queue* queue = wl_display_create_queue(display);
        auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
        wl_registry* registry = wl_display_get_registry(wrapped);
        struct Found {
            std::uint32_t name = 0, version = 0;
        } found;
        static const wl_registry_listener listener = {
            [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
                if (std::strcmp(interface, "gtk_shell1") == 0) *static_cast<Found*>(data) = {name, version};
            },
            [](void*, wl_registry*, std::uint32_t) {},
        };
        wl_registry_add_listener(registry, &listener, &found);
        wl_display_roundtrip_queue(display, queue);
        wl_proxy* bound = nullptr;
        if (found.name != 0) {
            const std::uint32_t version = std::min<std::uint32_t>(found.version, kGtkShell.version);
            bound = static_cast<wl_proxy*>(wl_registry_bind(registry, found.name, &kGtkShell, version));
        }
        wl_registry_destroy(registry);
        wl_proxy_wrapper_destroy(wrapped);
        return bound;
    }();
    return shell;
}

// Sends the hint as the dialog's window is first exposed: the compositor has made the window
// by then, and places it when the first picture arrives, which the expose is about to send.
class ModalHint final : public QObject {
public:
    explicit ModalHint(QWidget& dialog) : QObject(&dialog), m_dialog(dialog) { dialog.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_dialog && event->type() == QEvent::Show && m_dialog.windowHandle() != m_window) {
            m_window = m_dialog.windowHandle();
            if (m_window) m_window->installEventFilter(this);
        }
        if (watched == &m_dialog && event->type() == QEvent::Hide) m_sent = false;
        // Shown afresh (platform::showAfresh), it is a new window to the compositor.
        if (watched == m_window && event->type() == QEvent::Expose) {
            if (!m_window->isExposed()) m_sent = false;
            else if (!m_sent) {
                m_sent = true;
                send();
            }
        }
        return false;
    }

private:
    void send() {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        if (native == nullptr) return;
        auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
        auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", m_window));
        if (display == nullptr || surface == nullptr) return;
        wl_proxy* shell = gtkShell(display);
        if (shell == nullptr) return;
        auto* gtkSurface = wl_proxy_marshal_constructor(shell, kGetGtkSurface, &kGtkSurface, nullptr, surface);
        if (gtkSurface == nullptr) return;
        wl_proxy_marshal(gtkSurface, kSetModal);
        // Released, the compositor keeps the window's modal type; before version 4 the object
        // stays on the compositor's side, and a surface gets one only once.
        if (wl_proxy_get_version(gtkSurface) >= kReleaseSince) wl_proxy_marshal(gtkSurface, kRelease);
        wl_proxy_destroy(gtkSurface);
        wl_display_flush(display);
    }

    QWidget& m_dialog;
    QPointer<QWindow> m_window;
    bool m_sent = false;
};

}  // namespace

void tellCompositorModal(QWidget& dialog) {
    if (onWayland()) new ModalHint(dialog);
}

}  // namespace platform
