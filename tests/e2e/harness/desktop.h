#pragma once
#include <filesystem>
#include <string>

#include "harness/child_process.h"

namespace e2e {

// A private desktop for one test: its own X server, session bus with the accessibility bus a
// screen reader uses, and sound server with one null sink "ci" whose monitor can be recorded.
// Everything lives in one temporary folder and is stopped by PID when the desktop goes.
// The sound server is PulseAudio, or with DITTLEY_E2E_SOUND_SERVER=pipewire PipeWire with its
// PulseAudio-protocol server, as Debian's desktop runs it (pipewire:<frames> also sets its
// minimum quantum). Either runs at real-time priority when the tests run as root, as on a desktop.
class Desktop {
public:
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::filesystem::path& dir() const { return m_dir; }
    const std::string& display() const { return m_display; }
    // What any program started on this desktop gets: display, buses, sound server, a home of
    // its own; nothing of the caller's desktop.
    Environment environment() const;
    // Runs a tool (xdotool, import, pactl) on this desktop and returns its output; fails the
    // test if the tool fails.
    std::string run(const std::vector<std::string>& argv) const;
    // Puts a real window manager (openbox, with an empty configuration of its own) on this
    // desktop; without it the program's windows stand bare on the X server.
    void startWindowManager();
    bool hasWindowManager() { return m_wm.running(); }

private:
    void startX();
    void startBuses();
    void startSound();
    void startPulseAudio();
    void startPipeWire(const std::string& quantum);

    std::filesystem::path m_dir;
    std::string m_display;
    std::string m_busAddress;
    std::string m_pulseServer;
    ChildProcess m_x;
    ChildProcess m_bus;
    ChildProcess m_a11y;
    ChildProcess m_pipewire;
    ChildProcess m_wireplumber;
    ChildProcess m_pulse;  // the server the program talks to
    ChildProcess m_wm;
};

}  // namespace e2e
