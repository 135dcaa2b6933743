#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

struct TopLevel {
    unsigned long id = 0;
    Rect rect;  // the outer frame on screen: under a window manager, its decorations included
    std::string name;
    Rect client;  // the program's own window on screen
};

// What the window system saw of one top-level window being shown or taken away.
struct WindowEvent {
    enum Kind { Mapped, Unmapped } kind;
    TopLevel window;
    std::chrono::steady_clock::time_point at;
};

// The X server as seen from outside the program: which top-level windows exist, where they
// are and what they are called. Without a window manager, top-level windows are the root's
// children and their positions are screen positions; under one, each root child is a frame
// holding the program's window, which is found by the WM_STATE the manager gives it. Events are watched from construction on,
// so a window that is shown only for a moment is still seen.
class XDisplay {
public:
    explicit XDisplay(const std::string& display);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }

    std::vector<WindowEvent> events() const;
    std::vector<TopLevel> viewable();
    std::optional<TopLevel> viewableNamed(const std::string& name);
    // What a window manager sends when the user clicks a window's close box.
    void requestClose(unsigned long window);
    // A property of 32-bit items (CARDINAL, ATOM, _MOTIF_WM_HINTS); empty when it is not set.
    std::vector<unsigned long> property(unsigned long window, const std::string& name);
    // The names of the atoms in an ATOM property (_NET_WM_WINDOW_TYPE, _NET_WM_ALLOWED_ACTIONS).
    std::vector<std::string> atomNames(unsigned long window, const std::string& name);

private:
    void watch();

    struct Connection;
    std::unique_ptr<Connection> m_query;
    std::unique_ptr<Connection> m_watch;
    int m_wakeFd[2] = {-1, -1};
    int m_screenWidth = 0, m_screenHeight = 0;
    mutable std::mutex m_mutex;
    std::vector<WindowEvent> m_events;
    std::thread m_thread;
};

}  // namespace e2e
