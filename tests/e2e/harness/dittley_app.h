#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "harness/accessibility.h"
#include "harness/child_process.h"
#include "harness/desktop.h"
#include "harness/x_display.h"

namespace e2e {

using IniFile = std::map<std::string, std::map<std::string, std::string>>;

// The built program, started and used the way a person uses it: through the X server's
// keyboard and mouse (xdotool), and read the way a screen reader reads it (AT-SPI).
class DittleyApp {
public:
    DittleyApp(Desktop& desktop, XDisplay& x, Accessibility& a11y);
    ~DittleyApp();

    // Starts the program, as from a menu or a shell: no arguments. On the X server, unless
    // `environment` says otherwise (a Wayland compositor's).
    void start(const Environment& environment = {});
    void stop();
    bool running();
    bool waitForExit();
    std::optional<int> exitStatus();
    std::string log() const;

    // The main window, once it is on the screen and its controls can be read. Fails the test
    // if that does not happen.
    TopLevel mainWindow();
    Accessible application();
    Accessible frame();  // the main window's accessible
    // A control of the main window by its role and accessible name (ATSPI_ROLE_PUSH_BUTTON, "Play Message").
    // Found once and then only read: while the program plays it answers a screen reader only
    // between elements, so a search of the whole window then takes seconds.
    Accessible control(AtspiRole role, const std::string& name);
    // The verdict label under the Self Test buttons.
    Accessible eval();
    // A shown window of the program other than the main window, by its title.
    Accessible window(const std::string& name);

    // Without a window manager a click is what gives the main window the keyboard. Returns once
    // the message box has it.
    void focusMessageBox();
    void click(const Rect& r);
    void key(const std::string& keys);       // xdotool key names: "alt+m", "Return"
    void type(const std::string& text);

    std::filesystem::path settingsFile() const;
    IniFile settings() const;
    // A screenshot of this part of the screen, into the suite's screenshot folder.
    std::filesystem::path screenshot(const std::string& name, const Rect& area) const;

private:
    Desktop& m_desktop;
    XDisplay& m_x;
    Accessibility& m_a11y;
    ChildProcess m_process;
    std::map<std::pair<AtspiRole, std::string>, Accessible> m_controls;
};

// The smallest rectangle holding both.
Rect united(const Rect& a, const Rect& b);

}  // namespace e2e
