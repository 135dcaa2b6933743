#include "shell/desktop_session.h"

namespace shell {

std::string missingDesktopSession(const std::function<const char*(const char*)>& variable) {
#ifdef _WIN32
    // Every Windows session that can start a program has a desktop to show it on.
    static_cast<void>(variable);
    return {};
#else
    const auto set = [&](const char* name) {
        const char* value = variable(name);
        return value != nullptr && *value != '\0';
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) return {};
    // Asked for a window here, Qt would abort with a hint about a missing xcb library.
    return "Dittley needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
           "Start it from the desktop's menu or from a terminal inside the desktop.\n";
#endif
}

}  // namespace shell
