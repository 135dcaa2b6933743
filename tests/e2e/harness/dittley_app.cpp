#include "harness/dittley_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "harness/wait.h"

namespace e2e {

DittleyApp::DittleyApp(Desktop& desktop, XDisplay& x, Accessibility& a11y)
    : m_desktop(desktop), m_x(x), m_a11y(a11y) {}

DittleyApp::~DittleyApp() { m_process.stop(); }

void DittleyApp::start(const Environment& environment) {
    Environment env = m_desktop.environment();
    env["QT_QPA_PLATFORM"] = "xcb";
    for (const auto& [name, value] : environment) env[name] = value;
    m_controls.clear();
    // Started from its user's home folder, where the file chooser then opens.
    m_process = ChildProcess({{DITTLEY_PROGRAM}, env, (m_desktop.dir() / "dittley.log").string(), -1, env["HOME"]});
}

void DittleyApp::stop() { m_process.stop(); }
bool DittleyApp::running() { return m_process.running(); }
bool DittleyApp::waitForExit() { return m_process.waitForExit(kPatience); }
std::optional<int> DittleyApp::exitStatus() { return m_process.exitStatus(); }

std::string DittleyApp::log() const {
    std::ifstream in(m_desktop.dir() / "dittley.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TopLevel DittleyApp::mainWindow() {
    std::optional<TopLevel> main;
    // The program also has a hidden 1 x 1 window of the same name: only the shown one counts.
    const bool shown = waitUntil([&] {
        main = m_x.viewableNamed("Dittley");
        return main && main->rect.width > 1 && frame();
    });
    if (!shown) throw std::runtime_error("the main window did not appear; program log:\n" + log());
    return *main;
}

Accessible DittleyApp::application() { return m_a11y.application("Dittley"); }

Accessible DittleyApp::frame() {
    const Accessible app = application();
    for (const Accessible& w : app.children())
        if (w.role() == ATSPI_ROLE_FRAME && w.name() == "Dittley") return w;
    return {};
}

Accessible DittleyApp::control(AtspiRole role, const std::string& name) {
    const auto key = std::make_pair(role, name);
    if (const auto it = m_controls.find(key); it != m_controls.end() && it->second.name() == name) return it->second;
    Accessible found = frame().find(role, name);
    if (found) m_controls[key] = found;
    return found;
}

Accessible DittleyApp::eval() {
    // The panel that holds " Self Test" holds the verdict as its other label.
    const Accessible heading = control(ATSPI_ROLE_LABEL, " Self Test");
    for (const Accessible& c : heading.parent().children())
        if (c.role() == ATSPI_ROLE_LABEL && c.name() != " Self Test") return c;
    return {};
}

Accessible DittleyApp::window(const std::string& name) {
    const Accessible app = application();
    for (const Accessible& w : app.children())
        if (w.name() == name && w.showing()) return w;
    return {};
}

void DittleyApp::focusMessageBox() {
    mainWindow();
    const Accessible box = control(ATSPI_ROLE_TEXT, "Message");
    if (!box) throw std::runtime_error("no message box");
    click(box.extents());
    // The test's keys go where the keyboard is: on once the click has put it here.
    if (!waitUntil([&] { return box.focused(); }))
        throw std::runtime_error("the message box did not take the keyboard; program log:\n" + log());
}

void DittleyApp::click(const Rect& r) {
    m_desktop.run({"xdotool", "mousemove", std::to_string(r.centreX()), std::to_string(r.centreY()),
                   "click", "1"});
}

void DittleyApp::key(const std::string& keys) { m_desktop.run({"xdotool", "key", keys}); }

// "--": a text that begins with "-" (a Morse code) is typed, not taken for an option.
void DittleyApp::type(const std::string& text) { m_desktop.run({"xdotool", "type", "--delay", "15", "--", text}); }

std::filesystem::path DittleyApp::settingsFile() const {
    return m_desktop.dir() / "config" / "Dittley" / "Dittley.ini";
}

IniFile DittleyApp::settings() const {
    IniFile ini;
    std::ifstream in(settingsFile());
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            ini[section];
        } else if (const auto eq = line.find('='); eq != std::string::npos) {
            ini[section][line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return ini;
}

std::filesystem::path DittleyApp::screenshot(const std::string& name, const Rect& area) const {
    const std::filesystem::path dir = DITTLEY_E2E_SCREENSHOTS;
    std::filesystem::create_directories(dir);
    const auto file = dir / (name + ".png");
    const std::string crop = std::to_string(area.width) + "x" + std::to_string(area.height) + "+" +
                             std::to_string(area.x) + "+" + std::to_string(area.y);
    m_desktop.run({"/usr/bin/import", "-display", m_desktop.display(), "-window", "root", "-crop", crop, "+repage",
                   file.string()});
    return file;
}

Rect united(const Rect& a, const Rect& b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y};
}

}  // namespace e2e
