#include "harness/wayland.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <pwd.h>
#include <unistd.h>

#include "harness/wait.h"

namespace e2e {

std::optional<Rect> Picture::boundsOf(Rgb colour, Rect within) const {
    if (within.width <= 0 || within.height <= 0) within = {0, 0, width, height};
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = std::max(0, within.y); y < std::min(height, within.bottom()); ++y)
        for (int x = std::max(0, within.x); x < std::min(width, within.right()); ++x)
            if (at(x, y) == colour) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return std::nullopt;
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

std::optional<Rect> Picture::boundsOfNew(Rgb colour, const Picture& before, Rect within) const {
    if (before.pixels.size() != pixels.size()) return std::nullopt;
    if (within.width <= 0 || within.height <= 0) within = {0, 0, width, height};
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = std::max(0, within.y); y < std::min(height, within.bottom()); ++y)
        for (int x = std::max(0, within.x); x < std::min(width, within.right()); ++x)
            if (at(x, y) == colour && !(before.at(x, y) == colour)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return std::nullopt;
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

std::optional<Rect> Picture::largestAreaOf(Rgb colour, const Picture* before) const {
    std::vector<int> seen(pixels.size(), 0);
    if (before != nullptr && before->pixels.size() == pixels.size())
        for (std::size_t i = 0; i < pixels.size(); ++i) seen[i] = before->pixels[i] == colour ? 1 : 0;
    std::optional<Rect> best;
    std::size_t bestSize = 0;
    std::vector<int> stack;
    for (int start = 0; start < static_cast<int>(pixels.size()); ++start) {
        if (seen[start] || !(pixels[start] == colour)) continue;
        std::size_t size = 0;
        int left = width, top = height, right = -1, bottom = -1;
        stack.push_back(start);
        seen[start] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++size;
            const int x = i % width, y = i / width;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            const int next[] = {x > 0 ? i - 1 : -1, x + 1 < width ? i + 1 : -1, y > 0 ? i - width : -1,
                                y + 1 < height ? i + width : -1};
            for (int n : next)
                if (n >= 0 && !seen[n] && pixels[n] == colour) {
                    seen[n] = 1;
                    stack.push_back(n);
                }
        }
        if (size > bestSize) {
            bestSize = size;
            best = Rect{left, top, right - left + 1, bottom - top + 1};
        }
    }
    return best;
}

std::string nameOf(CompositorKind kind) {
    switch (kind) {
    case CompositorKind::Weston: return "weston";
    case CompositorKind::Mutter: return "mutter";
    case CompositorKind::KWin: return "kwin";
    }
    return "?";
}

namespace {

// What each compositor calls its window on the X server.
std::string outerWindowName(CompositorKind kind) {
    switch (kind) {
    case CompositorKind::Weston: return "\"Weston Compositor";
    case CompositorKind::Mutter: return "\"mutter\"";
    case CompositorKind::KWin: return "\"KDE Wayland Compositor";
    }
    return "?";
}

ChildProcess::Options optionsFor(CompositorKind kind, Desktop& desktop, const std::string& socket, bool xwayland) {
    const std::string log = (desktop.dir() / (nameOf(kind) + ".log")).string();
    const std::string width = std::to_string(Desktop::kScreenWidth), height = std::to_string(Desktop::kScreenHeight);
    switch (kind) {
    case CompositorKind::Weston: {
        const auto config = desktop.dir() / "weston.ini";
        std::ofstream out(config);
        out << "[core]\nidle-time=0\n"
            << "[shell]\npanel-position=none\nlocking=false\nbackground-color=0xff404040\n"
            << "[input-method]\npath=\n";
        // The pixman renderer: the GL one on a software rasteriser starts slowly or not at all.
        return {{"weston", "--config=" + config.string(), "--backend=x11-backend.so", "--use-pixman",
                 "--socket=" + socket, "--width=" + width, "--height=" + height},
                desktop.environment(), log, -1, {}};
    }
    case CompositorKind::Mutter:
        // Its nested output has a fixed size, 800 x 600, at the screen's top left.
        return {{"dbus-run-session", "--", "mutter", "--nested", "--wayland", "--wayland-display=" + socket},
                desktop.environment(), log, -1, {}};
    case CompositorKind::KWin: {
        // The binary carries a file capability, which a container refuses to honour: a copy has none.
        const auto copy = desktop.dir() / "kwin_wayland";
        std::filesystem::copy_file("/usr/bin/kwin_wayland", copy, std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> argv{"dbus-run-session", "--", copy.string(), "--x11-display", desktop.display(),
                                      "--width", width, "--height", height, "--socket", socket};
        if (xwayland) argv.push_back("--xwayland");
        return {argv, desktop.environment(), log, -1, {}};
    }
    }
    return {};
}


// The X display of the XWayland that a process of this group runs (its arguments name it), if any.
std::optional<std::string> xwaylandDisplayOf(pid_t group) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (getpgid(std::stoi(pid)) != group) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::vector<std::string> args;
        for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
        if (args.size() < 2 || std::filesystem::path(args[0]).filename() != "Xwayland") continue;
        for (const std::string& arg : args)
            if (arg.size() > 1 && arg[0] == ':') return arg;
    }
    return std::nullopt;
}

}  // namespace

int installedKWinMajor() {
    // "4:5.27.5-3": the epoch, then the release.
    const RunResult r = runCommand({"dpkg-query", "-W", "-f=${Version}", "kwin-wayland"}, {});
    if (r.status != 0) return 0;
    const std::size_t colon = r.output.find(':');
    const std::string release = r.output.substr(colon == std::string::npos ? 0 : colon + 1);
    return std::atoi(release.c_str());
}

Compositor::Compositor(Desktop& desktop, CompositorKind kind, bool xwayland)
    : m_desktop(desktop), m_kind(kind), m_socket("wayland-dittley-" + nameOf(kind)), m_xwayland(xwayland) {
    // weston reads the pointer's moves relatively, from where it finds it when it starts.
    desktop.run({"xdotool", "mousemove", "0", "0"});
    m_process = ChildProcess(optionsFor(kind, desktop, m_socket, xwayland));
    const auto socket = desktop.dir() / "run" / m_socket;
    const bool up = waitUntil([&] {
        if (!m_process.running()) return false;
        if (!std::filesystem::exists(socket)) return false;
        const RunResult r = runCommand({"xwininfo", "-root", "-tree"}, desktop.environment());
        return r.output.find(outerWindowName(kind)) != std::string::npos;
    });
    if (!up) throw std::runtime_error(nameOf(kind) + " did not start");
    if (kind == CompositorKind::Weston) {
        // Its shell client paints the background once it is up.
        const bool painted = waitUntil([&] {
            const Picture p = picture();
            return !p.pixels.empty() && p.at(p.width / 2, p.height / 2) == Picture::Rgb{0x40, 0x40, 0x40};
        });
        if (!painted) throw std::runtime_error("weston's shell did not start");
    }
    pointAtOutput();
}

Compositor::~Compositor() { m_process.stop(); }

Rect Compositor::output() const {
    if (m_kind == CompositorKind::Mutter) return {0, 0, 800, 600};
    return {0, 0, Desktop::kScreenWidth, Desktop::kScreenHeight};
}

Environment Compositor::xwaylandClientEnvironment() const {
    std::optional<std::string> display;
    if (m_xwayland) waitUntil([&] { return (display = xwaylandDisplayOf(m_process.pid())).has_value(); });
    if (!display) throw std::runtime_error(nameOf(m_kind) + " runs no XWayland");
    Environment env = m_desktop.environment();
    env["DISPLAY"] = *display;
    env["QT_QPA_PLATFORM"] = "xcb";
    return env;
}

Environment Compositor::clientEnvironment() const {
    Environment env = m_desktop.environment();
    env["WAYLAND_DISPLAY"] = m_socket;
    env["QT_QPA_PLATFORM"] = "wayland";
    return env;
}

Picture Compositor::picture() const {
    const auto file = m_desktop.dir() / "screen.ppm";
    m_desktop.run({"/usr/bin/import", "-display", m_desktop.display(), "-window", "root", "-depth", "8",
                   "ppm:" + file.string()});
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    in.get();
    Picture p;
    if (magic != "P6" || max != 255 || width <= 0 || height <= 0) return p;
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < static_cast<std::size_t>(width) * height * 3) return p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = {static_cast<std::uint8_t>(data[3 * i]), static_cast<std::uint8_t>(data[3 * i + 1]),
                       static_cast<std::uint8_t>(data[3 * i + 2])};
    return p;
}

void Compositor::click(int x, int y) const {
    // weston reads the X pointer's moves relatively: the pointer goes to the corner first, where
    // both stop, and from there to the spot.
    if (m_kind == CompositorKind::Weston) {
        m_desktop.run({"xdotool", "mousemove", "0", "0"});
        std::this_thread::sleep_for(100ms);
    }
    m_desktop.run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(200ms);
    m_desktop.run({"xdotool", "click", "1"});
}

void Compositor::pointAtOutput() const {
    // Its top left corner, where no window of the program lies.
    m_desktop.run({"xdotool", "mousemove", "0", "0"});
    m_desktop.run({"xdotool", "mousemove", std::to_string(output().x + 1), std::to_string(output().y + 1)});
}

namespace {

// The window of this title in sway's tree of windows, searched depth first, tiled and floating.
std::optional<QJsonObject> swayWindow(const QJsonObject& node, const std::function<bool(const QJsonObject&)>& match) {
    if (node.value("type").toString() == "con" || node.value("type").toString() == "floating_con")
        if (node.contains("app_id") && match(node)) return node;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(children).toArray())
            if (auto found = swayWindow(child.toObject(), match)) return found;
    return std::nullopt;
}

}  // namespace

Sway::Sway(Desktop& desktop, const std::string& onActivation) : m_desktop(desktop) {
    // sway refuses to run as root: as root the suite hands it to an unprivileged user.
    const bool asRoot = geteuid() == 0;
    const passwd* user = asRoot ? getpwnam("nobody") : nullptr;
    if (asRoot && user == nullptr) throw std::runtime_error("no unprivileged user to run sway as");
    char dir[] = "/tmp/dittley-e2e-sway-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_dir = dir;
    {
        std::ofstream config(m_dir / "config");
        config << "xwayland disable\nfocus_on_window_activation " << onActivation << "\n";
    }
    if (asRoot && chown(dir, user->pw_uid, user->pw_gid) != 0) throw std::runtime_error("cannot hand sway its folder");
    Environment env = desktop.environment();
    env["HOME"] = env["XDG_RUNTIME_DIR"] = m_dir.string();
    env["SWAYSOCK"] = (m_dir / "ipc.sock").string();
    // Its X11 backend with the software renderer, and no input devices but the X server's.
    env["WLR_BACKENDS"] = "x11";
    env["WLR_RENDERER"] = "pixman";
    env["WLR_LIBINPUT_NO_DEVICES"] = "1";
    // The pointer rests on its output, where the X server then sends the keys.
    desktop.run({"xdotool", "mousemove", "1", "1"});
    std::vector<std::string> argv{"sway", "-c", (m_dir / "config").string()};
    if (asRoot)
        argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(user->pw_uid),
                                   "--regid=" + std::to_string(user->pw_gid), "--clear-groups"});
    m_process = ChildProcess({argv,
                              env,
                              (desktop.dir() / "sway.log").string(),
                              -1,
                              {}});
    const bool up = waitUntil([&] {
        if (!m_process.running()) return false;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) m_socket = entry.path().string();
        }
        return !m_socket.empty() &&
               runCommand({"swaymsg", "-t", "get_outputs"}, clientEnvironment()).status == 0;
    });
    if (!up) throw std::runtime_error("sway did not start");
}

Sway::~Sway() {
    m_process.stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

Environment Sway::clientEnvironment() const {
    Environment env = m_desktop.environment();
    env["WAYLAND_DISPLAY"] = m_socket;  // a path: its folder is not the program's runtime folder
    env["QT_QPA_PLATFORM"] = "wayland";
    env["SWAYSOCK"] = (m_dir / "ipc.sock").string();
    return env;
}

std::string Sway::message(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"swaymsg"};
    argv.insert(argv.end(), args.begin(), args.end());
    const RunResult r = runCommand(argv, clientEnvironment());
    if (r.status != 0) throw std::runtime_error("swaymsg failed: " + r.output);
    return r.output;
}

std::string Sway::focusedTitle() const {
    const QJsonObject tree = QJsonDocument::fromJson(QByteArray::fromStdString(message({"-t", "get_tree"}))).object();
    const auto window = swayWindow(tree, [](const QJsonObject& w) { return w.value("focused").toBool(); });
    return window ? window->value("name").toString().toStdString() : std::string();
}

long long Sway::idOf(const std::string& title) const {
    const QJsonObject tree = QJsonDocument::fromJson(QByteArray::fromStdString(message({"-t", "get_tree"}))).object();
    const QString name = QString::fromStdString(title);
    const auto window = swayWindow(tree, [&](const QJsonObject& w) { return w.value("name").toString() == name; });
    return window ? window->value("id").toInteger() : 0;
}

}  // namespace e2e
