/*
 * Builds the private desktop step by step and takes it down again. The constructor makes the
 * folder, then starts X, the buses and the sound server in that order; each step stores an address
 * that environment() hands to whatever starts afterwards. A server reports that it is ready
 * through a pipe, or is probed until it shows signs of life, and a step that fails throws. The
 * window manager is started separately, on request.
 */
#include "harness/desktop.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "harness/wait.h"

namespace e2e {

namespace {

// Reads what a child writes on the pipe (its fd 3) up to the first line end.
std::string readLine(int fd, std::chrono::milliseconds timeout) {
    // The deadline is set once, so several short reads share one timeout. On a timeout or a closed
    // pipe the part read so far is returned, and an empty string means nothing came. Whatever
    // follows the first line end in the same read is dropped.
    std::string line;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // 0 means that no writer is left, as when the child died before writing.
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    if (const auto at = line.find('\n'); at != std::string::npos) line.resize(at);
    return line;
}

// Owns both ends. closeWrite() marks its end as closed with -1, so the destructor does not close
// that number again after it may have been reused.
struct Pipe {
    Pipe() {
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        closeWrite();
        if (fds[0] >= 0) close(fds[0]);
    }
    void closeWrite() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

// The fallback stands in only for an unset variable; one that is set but empty is returned empty.
std::string inherited(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

// A desktop's sound server runs at real-time priority: a loaded machine then measures the
// program, not a starved server. Only root may give it.
void realtime(pid_t pid, const Environment& env) {
    // -a reaches the threads that exist at the time of the call. The result is not looked at: if
    // chrt fails, the server goes on at its normal priority.
    if (geteuid() == 0) runCommand({"chrt", "-a", "-f", "-p", "20", std::to_string(pid)}, env);
}

}  // namespace

Desktop::Desktop() {
    char pattern[] = "/tmp/dittley-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    for (const char* sub : {"home", "run", "config"}) std::filesystem::create_directory(m_dir / sub);
    // create_directory follows the umask, while a runtime directory has to be open to its owner
    // alone.
    chmod((m_dir / "run").c_str(), 0700);
    startX();
    startBuses();
    startSound();
    // The test process reads the accessibility bus of this desktop.
    setenv("DISPLAY", m_display.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.c_str(), 1);
    // An inherited value would name an accessibility bus directly and lead libatspi past the
    // session bus set above, to another desktop.
    unsetenv("AT_SPI_BUS_ADDRESS");
}

Desktop::~Desktop() {
    // Stopped here and not left to the members' destructors, which run after this body: the folder
    // must not be removed while servers still write into it. Clients go before the servers they
    // are connected to, X last. stop() does nothing for a process that was not started.
    m_wm.stop();
    m_pulse.stop();
    m_wireplumber.stop();
    m_pipewire.stop();
    m_a11y.stop();
    m_bus.stop();
    m_x.stop();
    // DITTLEY_E2E_KEEP=1 keeps the logs and the recording for a look afterwards.
    if (std::getenv("DITTLEY_E2E_KEEP") != nullptr) {
        std::cerr << "kept " << m_dir.string() << '\n';
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

Environment Desktop::environment() const {
    // Starts empty, so a variable of the caller gets in only if it is named here.
    Environment env;
    env["PATH"] = inherited("PATH", "/usr/bin:/bin");
    env["LANG"] = "C.UTF-8";
    env["HOME"] = (m_dir / "home").string();
    env["XDG_RUNTIME_DIR"] = (m_dir / "run").string();
    env["XDG_CONFIG_HOME"] = (m_dir / "config").string();
    env["GSETTINGS_BACKEND"] = "memory";
    // Also called while the desktop is still starting. An address not known yet is left out, since
    // an empty value would not mean the same as an unset one.
    if (!m_display.empty()) env["DISPLAY"] = m_display;
    if (!m_busAddress.empty()) env["DBUS_SESSION_BUS_ADDRESS"] = m_busAddress;
    if (!m_pulseServer.empty()) env["PULSE_SERVER"] = m_pulseServer;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env[name] = value;
    return env;
}

std::string Desktop::run(const std::vector<std::string>& argv) const {
    const RunResult r = runCommand(argv, environment());
    // A tool that runs into runCommand's timeout ends up here too, with status -1.
    if (r.status != 0) {
        std::string command;
        for (const auto& a : argv) command += a + ' ';
        throw std::runtime_error(command + "failed (" + std::to_string(r.status) + "): " + r.output);
    }
    return r.output;
}

void Desktop::startWindowManager() {
    {
        // The inner scope closes the file, so that it is written out before openbox reads it.
        std::ofstream config(m_dir / "openbox.xml");
        config << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\"/>\n";
    }
    m_wm = ChildProcess({{"openbox", "--config-file", (m_dir / "openbox.xml").string()},
                         environment(),
                         (m_dir / "openbox.log").string(),
                         -1,
                         {}});
    // A window manager announces itself on the root window once it manages the screen.
    const bool up = waitUntil([&] {
        // xprop can end with status 0 although the property is missing, so the text has to be
        // checked as well.
        const RunResult r = runCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, environment());
        return r.status == 0 && r.output.find("window id") != std::string::npos;
    });
    if (!up) throw std::runtime_error("openbox did not start");
}

void Desktop::startX() {
    Pipe displayFd;
    Environment env = environment();
    // With -displayfd the server picks a free display number itself and writes it to fd 3 when it
    // is ready, so desktops can run side by side. -noreset keeps it from resetting whenever its
    // last client, often a short-lived tool, disconnects.
    m_x = ChildProcess({{"Xvfb", "-displayfd", "3", "-screen", "0",
                         std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", "-nolisten",
                         "tcp", "-noreset"},
                        env,
                        (m_dir / "xvfb.log").string(),
                        displayFd.fds[1], {}});
    // Has to come before the read: while this process holds a write end, the death of Xvfb would
    // not close the pipe and readLine would wait out its whole timeout.
    displayFd.closeWrite();
    const std::string number = readLine(displayFd.fds[0], kPatience);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    // "99" on the pipe becomes the display ":99".
    m_display = ":" + number;
}

void Desktop::startBuses() {
    Pipe addressFd;
    // --nofork keeps the daemon in the process m_bus holds; otherwise stop() would miss it.
    m_bus = ChildProcess({{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                           "--address=unix:path=" + (m_dir / "bus").string(), "--print-address=3"},
                          environment(),
                          (m_dir / "dbus.log").string(),
                          addressFd.fds[1], {}});
    addressFd.closeWrite();
    m_busAddress = readLine(addressFd.fds[0], kPatience);
    if (m_busAddress.empty()) throw std::runtime_error("the session bus did not start");

    // The accessibility bus, started the way a desktop session starts it; then switched on the
    // way a screen reader switches it on.
    m_a11y = ChildProcess({{"/usr/libexec/at-spi-bus-launcher"}, environment(), (m_dir / "a11y.log").string(), -1, {}});
    const std::vector<std::string> enable = {"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                             "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                                             "org.a11y.Status", "ScreenReaderEnabled", "<true>"};
    const std::vector<std::string> owned = {"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                            "--object-path", "/org/freedesktop/DBus", "--method",
                                            "org.freedesktop.DBus.NameHasOwner", "org.a11y.Bus"};
    // The question goes to the bus daemon, not to org.a11y.Bus: asking for an owner does not
    // activate a service, so a yes means that the name is really taken.
    const bool up = waitUntil([&] {
        const RunResult r = runCommand(owned, environment());
        return r.status == 0 && r.output.find("true") != std::string::npos;
    });
    // Switched on only once the name has an owner; if the wait fails, the second command is not
    // run.
    if (!up || runCommand(enable, environment()).status != 0)
        throw std::runtime_error("the accessibility bus did not start");
}

void Desktop::startSound() {
    const std::string server = inherited("DITTLEY_E2E_SOUND_SERVER", "pulseaudio");
    // "pipewire:256" has ':' at index 8 and gives the quantum "256"; "pipewire" and "pipewire:"
    // give an empty one, which leaves the quantum alone. A value that does not begin with
    // "pipewire" means PulseAudio.
    if (server.rfind("pipewire", 0) == 0)
        startPipeWire(server.size() > 9 && server[8] == ':' ? server.substr(9) : std::string());
    else
        startPulseAudio();
}

void Desktop::startPulseAudio() {
    const auto socket = m_dir / "pulse-native";
    {
        // Without norewinds=1 the monitor records garbage.
        std::ofstream config(m_dir / "null.pa");
        config << "load-module module-null-sink sink_name=ci rate=48000 channels=2 norewinds=1\n"
               << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket.string() << "\n"
               << "set-default-sink ci\n"
               << "set-default-source ci.monitor\n";
    }
    // -n leaves out the default script, so only the modules in null.pa are loaded. The idle time
    // of -1 keeps the server up while no client is connected.
    m_pulse = ChildProcess({{"pulseaudio", "-n", "-F", (m_dir / "null.pa").string(), "--daemonize=no",
                             "--exit-idle-time=-1", "--use-pid-file=no"},
                            environment(),
                            (m_dir / "pulse.log").string(),
                            -1,
                            {}});
    // Set before the wait, because pactl finds the server through PULSE_SERVER from environment().
    m_pulseServer = "unix:" + socket.string();
    if (!waitUntil([&] { return runCommand({"pactl", "info"}, environment()).status == 0; }))
        throw std::runtime_error("the sound server did not start");
    realtime(m_pulse.pid(), environment());  // once up: it sets its own priority at start
}

void Desktop::startPipeWire(const std::string& quantum) {
    // Its configuration apart from the program's, which the tests clear between takes.
    const auto config = m_dir / "pipewire-config";
    std::filesystem::create_directories(config / "pipewire" / "pipewire.conf.d");
    {
        std::ofstream conf(config / "pipewire" / "pipewire.conf.d" / "10-null.conf");
        conf << "context.objects = [\n"
             << "  { factory = adapter\n"
             << "    args = { factory.name = support.null-audio-sink  node.name = \"ci\"  media.class = \"Audio/Sink\"\n"
             << "             object.linger = true  audio.position = [ FL FR ]  audio.rate = 48000\n"
             << "             monitor.channel-volumes = true } }\n"
             << "]\n";
    }
    // Only the three servers get this changed copy; the tools below run with the plain
    // environment().
    Environment env = environment();
    env["XDG_CONFIG_HOME"] = config.string();
    m_pipewire = ChildProcess({{"pipewire"}, env, (m_dir / "pipewire.log").string(), -1, {}});
    realtime(m_pipewire.pid(), env);
    // The session manager and the PulseAudio-protocol server both connect through this socket, so
    // it has to exist before they start.
    if (!waitUntil([&] { return std::filesystem::exists(m_dir / "run" / "pipewire-0"); }))
        throw std::runtime_error("PipeWire did not start");
    m_wireplumber = ChildProcess({{"wireplumber"}, env, (m_dir / "wireplumber.log").string(), -1, {}});
    m_pulse = ChildProcess({{"pipewire-pulse"}, env, (m_dir / "pipewire-pulse.log").string(), -1, {}});
    realtime(m_pulse.pid(), env);
    m_pulseServer = "unix:" + (m_dir / "run" / "pulse" / "native").string();
    // An answering server is not enough, as the sink may appear later. The short list separates
    // its columns with tabs, so "\tci\t" matches the whole name and not a part of a longer one.
    const bool up = waitUntil([&] {
        const RunResult info = runCommand({"pactl", "info"}, environment());
        const RunResult sinks = runCommand({"pactl", "list", "short", "sinks"}, environment());
        return info.output.find("on PipeWire") != std::string::npos && sinks.output.find("\tci\t") != std::string::npos;
    });
    if (!up) throw std::runtime_error("PipeWire's PulseAudio-protocol server did not start");
    // Set by command here, where the PulseAudio variant does it in its script. run() throws if one
    // of these fails.
    run({"pactl", "set-default-sink", "ci"});
    run({"pactl", "set-default-source", "ci.monitor"});
    if (!quantum.empty()) run({"pw-metadata", "-n", "settings", "0", "clock.min-quantum", quantum});
}

}  // namespace e2e
