#include "harness/screen_reader.h"

#include <atspi/atspi.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "harness/wait.h"

namespace e2e {

namespace {

constexpr const char* kSpeechOutput = "SPEECH OUTPUT: '";

// The utterances of an Orca debug log: the quoted text of each "SPEECH OUTPUT:" line.
std::vector<std::string> utterances(const std::string& log) {
    std::vector<std::string> out;
    for (std::size_t at = log.find(kSpeechOutput); at != std::string::npos; at = log.find(kSpeechOutput, at)) {
        at += std::char_traits<char>::length(kSpeechOutput);
        // The text ends at the quote before the voice's settings: "'{...}" or "' {...}".
        const std::size_t end = log.find('\n', at);
        std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::size_t quote = line.find("'{");
        if (const std::size_t spaced = line.find("' {"); spaced < quote) quote = spaced;
        if (quote != std::string::npos) line.resize(quote);
        out.push_back(line);
        if (end == std::string::npos) break;
    }
    return out;
}

// A listener for one kind of event, registered on the accessibility bus.
AtspiEventListener* listenTo(const char* event, AtspiEventListenerCB onEvent, void* self) {
    AtspiEventListener* listener = atspi_event_listener_new(onEvent, self, nullptr);
    GError* error = nullptr;
    atspi_event_listener_register(listener, event, &error);
    if (error != nullptr) {
        const std::string why = error->message;
        g_error_free(error);
        g_object_unref(listener);
        throw std::runtime_error(std::string("cannot listen to ") + event + ": " + why);
    }
    return listener;
}

// Delivers the events that have arrived to their listeners.
void takeInEvents() {
    for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

}  // namespace

ScreenReader::ScreenReader(const Desktop& desktop) : m_desktop(desktop) {
    try {
        start();
    } catch (...) {
        shutDown();
        throw;
    }
}

void ScreenReader::start() {
    const auto dir = m_desktop.dir() / "screen-reader";
    std::filesystem::create_directories(dir / "speech");
    std::filesystem::create_directories(dir / "orca");
    const std::string socket = (dir / "speechd.sock").string();
    {
        // The dummy module says nothing itself; its notice goes to the desktop's null sink.
        std::ofstream config(dir / "speech" / "speechd.conf");
        config << "AddModule \"dummy\" \"sd_dummy\" \"\"\nDefaultModule dummy\nAudioOutputMethod \"pulse\"\n";
    }
    Environment env = m_desktop.environment();
    m_speech = ChildProcess({{"speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir",
                              (dir / "speech").string(), "--socket-path", socket},
                             env,
                             (dir / "speech-dispatcher.log").string(),
                             -1,
                             {}});
    if (!waitUntil([&] { return std::filesystem::exists(socket); }) || !m_speech.running())
        throw std::runtime_error("speech-dispatcher did not start");

    // The log's pseudo-terminal, raw: no echo, line ends as written.
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal for the screen reader's log");
    const std::string slave = ptsname(m_master);
    m_slave = open(slave.c_str(), O_RDWR | O_NOCTTY);  // held open, so the log never hangs up
    termios raw{};
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    m_reader = std::thread([this] { readLog(); });

    // Orca looks for other processes named "orca" of the same user with pgrep and will not start
    // beside one, on whatever desktop it runs. This desktop is private: its Orca is given a
    // pgrep that finds none, so that a screen reader the user runs elsewhere neither stops the
    // test nor is stopped by it.
    {
        const auto stub = dir / "bin" / "pgrep";
        std::filesystem::create_directories(stub.parent_path());
        std::ofstream(stub) << "#!/bin/sh\nexit 1\n";
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
        env["PATH"] = stub.parent_path().string() + ":" + env["PATH"];
    }
    // Orca reaches only the speech server above: it must not start one of its own.
    env["SPEECHD_ADDRESS"] = "unix_socket:" + socket;
    env["SPEECHD_CMD"] = "/bin/false";
    // Run through the interpreter, so that its process is not named "orca" either.
    m_orca = ChildProcess({{"/usr/bin/python3", "/usr/bin/orca", "-u", (dir / "orca").string(), "--debug-file=" + slave},
                           env,
                           (dir / "orca.out").string(),
                           -1,
                           {}});
    if (waitToSay({"Screen reader on"}, 0, kPatience) < 0) throw std::runtime_error("Orca did not start: " + said());
}

ScreenReader::~ScreenReader() { shutDown(); }

void ScreenReader::shutDown() {
    m_orca.stop();
    m_speech.stop();
    m_stop = true;
    if (m_reader.joinable()) m_reader.join();
    if (m_slave >= 0) close(m_slave);
    if (m_master >= 0) close(m_master);
    m_slave = m_master = -1;
    // Kept beside the desktop's other logs.
    std::ofstream(m_desktop.dir() / "screen-reader" / "orca.log") << m_log;
}

void ScreenReader::readLog() {
    char buffer[65536];
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n <= 0) continue;
        const std::lock_guard lock(m_mutex);
        m_log.append(buffer, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> ScreenReader::spoken() const {
    const std::lock_guard lock(m_mutex);
    return utterances(m_log);
}

int ScreenReader::waitToSay(const std::vector<std::string>& parts, std::size_t from,
                            std::chrono::milliseconds timeout) const {
    int found = -1;
    waitUntil(
        [&] {
            const auto all = spoken();
            for (std::size_t k = from; k < all.size(); ++k) {
                bool every = true;
                for (const auto& part : parts) every = every && all[k].find(part) != std::string::npos;
                if (every) {
                    found = static_cast<int>(k);
                    return true;
                }
            }
            return false;
        },
        timeout, 50ms);
    return found;
}

std::string ScreenReader::said(std::size_t from) const {
    std::string out;
    const auto all = spoken();
    for (std::size_t k = from; k < all.size(); ++k) out += "  [" + std::to_string(k) + "] " + all[k] + "\n";
    return out.empty() ? "  (nothing)\n" : out;
}

void pressAccessKey(const Desktop& desktop, const std::string& letter) {
    desktop.run({"xdotool", "keydown", "alt"});
    std::this_thread::sleep_for(150ms);
    desktop.run({"xdotool", "key", letter});
    desktop.run({"xdotool", "keyup", "alt"});
}

TextEvents::TextEvents(const Accessible& text) : m_text(text) {
    m_listener = listenTo("object:text-changed", reinterpret_cast<AtspiEventListenerCB>(&TextEvents::onEvent), this);
}

TextEvents::~TextEvents() {
    atspi_event_listener_deregister(m_listener, "object:text-changed", nullptr);
    g_object_unref(m_listener);
}

void TextEvents::onEvent(void* e, void* self) {
    auto* event = static_cast<AtspiEvent*>(e);
    auto* events = static_cast<TextEvents*>(self);
    const auto at = std::chrono::steady_clock::now();
    // Compared as objects: asking the program for a name would wait until the player lets it answer.
    if (event->source != nullptr && event->source == events->m_text.raw()) {
        Change c;
        c.inserted = std::string(event->type).find(":insert") != std::string::npos;
        c.offset = event->detail1;
        if (G_VALUE_HOLDS_STRING(&event->any_data) && g_value_get_string(&event->any_data) != nullptr)
            c.text = g_value_get_string(&event->any_data);
        c.at = at;
        events->m_changes.push_back(c);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

const std::vector<TextEvents::Change>& TextEvents::changes() {
    takeInEvents();
    return m_changes;
}

FocusEvents::FocusEvents() {
    m_listener = listenTo("object:state-changed:focused", reinterpret_cast<AtspiEventListenerCB>(&FocusEvents::onEvent), this);
}

FocusEvents::~FocusEvents() {
    atspi_event_listener_deregister(m_listener, "object:state-changed:focused", nullptr);
    g_object_unref(m_listener);
}

void FocusEvents::onEvent(void* e, void* self) {
    auto* event = static_cast<AtspiEvent*>(e);
    if (event->detail1 == 1 && event->source != nullptr) static_cast<FocusEvents*>(self)->m_gained.push_back(event->source);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

const std::vector<const void*>& FocusEvents::gained() {
    takeInEvents();
    return m_gained;
}

bool tabTo(DittleyApp& app, const Accessible& target, const std::string& key, int presses) {
    FocusEvents events;
    for (int k = 0; k < presses; ++k) {
        if (target.focused()) return true;
        const std::size_t before = events.gained().size();
        app.key(key);
        if (!waitUntil([&] { return events.gained().size() > before; })) return false;
        // One press can move the focus in more than one step (into a group, then onto its
        // option): the last of them counts, once no other follows.
        for (std::size_t seen = 0; seen != events.gained().size();) {
            seen = events.gained().size();
            std::this_thread::sleep_for(200ms);
        }
        if (events.gained().back() == target.raw()) return true;
    }
    return target.focused();
}

}  // namespace e2e
