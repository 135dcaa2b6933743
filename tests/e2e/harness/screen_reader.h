#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness/child_process.h"
#include "harness/accessibility.h"
#include "harness/desktop.h"
#include "harness/dittley_app.h"

typedef struct _AtspiEventListener AtspiEventListener;

namespace e2e {

// Orca on one private desktop, as a blind user runs it, with its default settings: its own
// speech server (speech-dispatcher with the dummy output module) and an empty settings folder.
// What it says is read from its debug log, the lines "SPEECH OUTPUT: '...'". The log goes to a
// pseudo-terminal, where Orca writes each line at once; into a file it would hold the lines back
// until several kilobytes have gathered. Both programs are stopped by PID.
class ScreenReader {
public:
    explicit ScreenReader(const Desktop& desktop);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Every utterance so far, in order.
    std::vector<std::string> spoken() const;
    // Waits until an utterance after the first `from` ones contains every one of `parts`;
    // returns its index, or -1.
    int waitToSay(const std::vector<std::string>& parts, std::size_t from = 0,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // The utterances after the first `from`, for failure messages.
    std::string said(std::size_t from = 0) const;

private:
    void start();
    void shutDown();
    void readLog();

    const Desktop& m_desktop;
    ChildProcess m_speech;
    ChildProcess m_orca;
    int m_master = -1;
    int m_slave = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::string m_log;
};

// Presses an access key (Alt + letter) the way it reaches the program while a screen reader
// runs: Alt first, then the letter. Sent as one instant, Alt would also reach the menu bar alone.
void pressAccessKey(const Desktop& desktop, const std::string& letter);

// Text-changed events of one accessible text, as a screen reader receives them.
class TextEvents {
public:
    struct Change {
        bool inserted = false;
        int offset = 0;  // where in the text, in characters
        std::string text;
        std::chrono::steady_clock::time_point at;
    };
    explicit TextEvents(const Accessible& text);
    ~TextEvents();
    TextEvents(const TextEvents&) = delete;
    TextEvents& operator=(const TextEvents&) = delete;

    // Takes in the events that have arrived; returns all so far.
    const std::vector<Change>& changes();

private:
    static void onEvent(void* event, void* self);
    Accessible m_text;
    AtspiEventListener* m_listener = nullptr;
    std::vector<Change> m_changes;
};

// The controls that gained the focus, as a screen reader is told of them.
class FocusEvents {
public:
    FocusEvents();
    ~FocusEvents();
    FocusEvents(const FocusEvents&) = delete;
    FocusEvents& operator=(const FocusEvents&) = delete;

    // Takes in the events that have arrived; returns every control that gained the focus so far,
    // in order (compared by object, never read).
    const std::vector<const void*>& gained();

private:
    static void onEvent(void* event, void* self);
    AtspiEventListener* m_listener = nullptr;
    std::vector<const void*> m_gained;
};

// Presses `key` ("Tab", "shift+Tab") until `target` has the focus, at most `presses` times, and
// says whether it got there. Each press waits until the focus has moved: a screen reader slow to
// hand key events back holds them up, and a press sent meanwhile would carry the focus past the
// target once they all arrive.
bool tabTo(DittleyApp& app, const Accessible& target, const std::string& key, int presses);

}  // namespace e2e
