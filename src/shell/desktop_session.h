#pragma once
#include <functional>
#include <string>

namespace shell {

// The status the program ends with when there is no desktop to show its windows on.
inline constexpr int kNoDesktopStatus = 1;

// What to tell the user when the program is started where no desktop session is (a server, a
// container, a login over the network without X forwarding): empty when a display is named, or
// when a Qt platform has been chosen explicitly (QT_QPA_PLATFORM, "offscreen" for instance),
// which is then left to Qt. Always empty on Windows. Reads the environment through `variable`.
std::string missingDesktopSession(const std::function<const char*(const char*)>& variable);

}  // namespace shell
