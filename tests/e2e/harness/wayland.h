#pragma once
#include <cstdint>
#include <optional>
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
    // The bounds of the largest 4-connected area of this colour.
    std::optional<Rect> largestAreaOf(Rgb colour) const;
};

// A Wayland compositor on the desktop's X server, as Debian ships it: weston with its X11
// backend in a window that fills the screen, so that xdotool's keys and clicks reach it. It
// draws no server-side decorations, so Qt draws its own title bars, as on GNOME. No panel, no
// screen lock and no on-screen keyboard. Started privately and stopped by its PID.
class Weston {
public:
    explicit Weston(Desktop& desktop);
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    // What makes a Qt program started on the desktop a native client of this compositor.
    Environment clientEnvironment() const;
    Picture picture() const;
    // weston reads the X pointer's moves relatively: the pointer goes to the corner first, where
    // both stop, and from there to the spot.
    void click(int x, int y) const;

private:
    Desktop& m_desktop;
    std::string m_socket;
    ChildProcess m_process;
};

}  // namespace e2e
