#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <string>

#include "shell/desktop_session.h"

namespace {

struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    bool needsDesktop;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class DesktopSession : public testing::TestWithParam<Case> {};

TEST_P(DesktopSession, AMissingDisplayIsToldUnlessAPlatformWasChosen) {
    const auto& env = GetParam().environment;
    const std::string message = shell::missingDesktopSession([&](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
#ifdef _WIN32
    const bool needsDesktop = false;  // a Windows session always has its desktop
#else
    const bool needsDesktop = GetParam().needsDesktop;
#endif
    if (needsDesktop) {
        EXPECT_NE(message.find("Dittley needs a desktop session"), std::string::npos) << message;
        EXPECT_NE(message.find("neither DISPLAY nor WAYLAND_DISPLAY is set"), std::string::npos) << message;
        EXPECT_EQ(message.back(), '\n');
    } else {
        EXPECT_EQ(message, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DesktopSession,
    testing::Values(Case{"nothing set", {}, true},
                    Case{"only unrelated variables", {{"HOME", "/root"}, {"XDG_SESSION_TYPE", "tty"}}, true},
                    Case{"both set but empty", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, true},
                    Case{"an empty platform is no choice", {{"QT_QPA_PLATFORM", ""}}, true},
                    Case{"an X display", {{"DISPLAY", ":0"}}, false},
                    Case{"a Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
                    Case{"both", {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-1"}}, false},
                    Case{"offscreen chosen", {{"QT_QPA_PLATFORM", "offscreen"}}, false},
                    Case{"xcb chosen: left to Qt", {{"QT_QPA_PLATFORM", "xcb"}}, false}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
