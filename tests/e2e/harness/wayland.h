#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/desktop.h"
#include "harness/x_display.h"

namespace e2e {

// A picture of the whole screen, as a person sees it.
struct Picture {
    struct Rgb {
        std::uint8_t r = 0, g = 0, b = 0;
        bool operator==(const Rgb&) const = default;
    };
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // row by row
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Where pixels of this colour are, within `within` (the whole picture if empty).
    std::optional<Rect> boundsOf(Rgb colour, Rect within = {}) const;
    // Where pixels of this colour are that were of another in `before`, within `within` (the
    // whole picture if empty): a window that opened over others of its colour, whose own areas
    // of it those others may cut apart.
    std::optional<Rect> boundsOfNew(Rgb colour, const Picture& before, Rect within = {}) const;
    // The bounds of the largest 4-connected area of this colour; with `before`, of the pixels
    // that were not of it there (a window that opened over others of the same colour).
    std::optional<Rect> largestAreaOf(Rgb colour, const Picture* before = nullptr) const;
};

// The Wayland compositors a user of a Debian desktop meets, each nested in the desktop's X
// server as Debian ships it, so that xdotool's keys and clicks reach it as a user's do. weston
// and mutter draw no title bars on a client's windows, so Qt draws its own there; KWin draws
// them (server-side decorations). No panel, no screen lock and no on-screen keyboard.
enum class CompositorKind { Weston, Mutter, KWin };
std::string nameOf(CompositorKind kind);
inline void PrintTo(CompositorKind kind, std::ostream* out) { *out << nameOf(kind); }

// The major version of the KWin installed (5 or 6), 0 where none is: its XWayland starts and its
// title bars are laid out differently from one to the other.
int installedKWinMajor();

// One compositor, started privately and stopped by its PID with all it started (its own
// session bus, its XWayland).
class Compositor {
public:
    // With `xwayland`, the compositor also runs its XWayland, for programs that speak X11 (KWin only).
    Compositor(Desktop& desktop, CompositorKind kind, bool xwayland = false);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    CompositorKind kind() const { return m_kind; }
    // Whether the toolkit draws the title bars (with its own minimise and maximise buttons).
    bool toolkitDrawsFrames() const { return m_kind != CompositorKind::KWin; }
    // Its output, where it shows its windows, on the desktop's screen.
    Rect output() const;
    // What makes a Qt program started on the desktop a native client of this compositor.
    Environment clientEnvironment() const;
    // What makes it a client of the compositor's XWayland instead, once that is up.
    Environment xwaylandClientEnvironment() const;
    Picture picture() const;
    void click(int x, int y) const;
    // Puts the pointer on the output, where the X server then sends the keys.
    void pointAtOutput() const;

private:
    Desktop& m_desktop;
    CompositorKind m_kind;
    std::string m_socket;
    ChildProcess m_process;
    bool m_xwayland = false;
};

// sway, the tiling compositor, nested in the desktop's X server through its wlroots X11
// backend, so that xdotool's keys reach it as a user's do. It refuses to run as root: it runs as
// the system's unprivileged user, in a folder of its own that that user owns. It draws the title
// bars, tiles the main window over its whole output and floats dialogs centred on it.
class Sway {
public:
    // `onActivation`: its focus_on_window_activation, what it does when a program asks it to
    // activate a window: "urgent", its default, only marks the window; "smart" focuses it.
    Sway(Desktop& desktop, const std::string& onActivation);
    ~Sway();
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    Environment clientEnvironment() const;
    // swaymsg with these arguments, as a user types it; its output.
    std::string message(const std::vector<std::string>& args) const;
    // The title of the window that has the keyboard; empty if none has.
    std::string focusedTitle() const;
    // sway's id of the window of this title, 0 if there is none: a window shown afresh gets a
    // new one.
    long long idOf(const std::string& title) const;

private:
    Desktop& m_desktop;
    std::filesystem::path m_dir;
    std::string m_socket;
    ChildProcess m_process;
};

}  // namespace e2e
