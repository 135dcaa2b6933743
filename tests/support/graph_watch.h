#pragma once
// Watches a private PipeWire's graph while a take is recorded, through its profiler
// (pw-profiler), for cycles in which a node of the graph did not finish in time: the server's
// own processing ran late. A recording damaged in such a cycle shows the damage a whole quantum
// wide, whatever the program gave the server, so it says nothing of the program; one damaged
// while the graph kept time is the program's fault.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace graph_watch {

// pw-profiler's log, one line per graph cycle: the driver's four figures, then eight per node
// that follows it (id, two signal times, end, wake-up latency, duration, status, xrun count).
// A node whose status is not "finished" (3) when its cycle was reported, or whose xrun count
// went up, missed that cycle.
struct Cycles {
    int seen = 0;
    int missed = 0;
};
inline Cycles readCycles(std::istream& log) {
    constexpr std::size_t kDriverFields = 4, kNodeFields = 8, kStatus = 6, kXruns = 7;
    std::map<std::string, long> xruns;
    Cycles c;
    std::string line;
    while (std::getline(log, line)) {
        ++c.seen;
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
        bool late = false;
        for (std::size_t k = kDriverFields; k + kNodeFields <= fields.size(); k += kNodeFields) {
            const std::string& id = fields[k];
            if (id.find_first_not_of(' ') == std::string::npos) continue;  // no node in this place
            const long count = std::strtol(fields[k + kXruns].c_str(), nullptr, 10);
            if (fields[k + kStatus] != "3") late = true;
            if (const auto seen = xruns.find(id); seen != xruns.end() && count > seen->second) late = true;
            xruns[id] = count;
        }
        if (late) ++c.missed;
    }
    return c;
}

class GraphWatch {
public:
    // `env`: the environment the server's clients run in ("NAME=value"); empty, this process's.
    // Watches only where that environment leads to a PipeWire; elsewhere it stays idle.
    explicit GraphWatch(std::vector<std::string> env = {}) {
        if (env.empty())
            for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        std::string runtime;
        for (const auto& e : env)
            if (e.rfind("XDG_RUNTIME_DIR=", 0) == 0) runtime = e.substr(16);
        std::error_code ignored;
        if (runtime.empty() || !std::filesystem::exists(runtime + "/pipewire-0", ignored)) return;
        char pattern[] = "/tmp/dittley-graph-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        m_dir = pattern;
        m_log = m_dir + "/profiler.log";
        // Everything the child needs is made before fork(): this process runs other threads.
        std::vector<std::string> args{"pw-profiler", "-o", m_log};
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const char* dir = m_dir.c_str();
        m_pid = fork();
        m_started = m_pid > 0;
        if (m_pid == 0) {
            if (chdir(dir) != 0) _exit(127);  // it writes its plot files where it runs
            // A test started in the background of a script inherits SIGINT ignored; it ends it.
            struct sigaction byDefault {};
            byDefault.sa_handler = SIG_DFL;
            sigaction(SIGINT, &byDefault, nullptr);
            if (const int devnull = open("/dev/null", O_WRONLY); devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~GraphWatch() {
        stop();
        if (!m_dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_dir, ignored);
        }
    }
    GraphWatch(const GraphWatch&) = delete;
    GraphWatch& operator=(const GraphWatch&) = delete;

    // The environment leads to a PipeWire, and the profiler was started on it.
    bool started() const { return m_started; }

    // Stops watching: the cycles the graph ran since it began (none where it watched nothing),
    // and those in which a node missed its deadline.
    Cycles cycles() {
        stop();
        std::ifstream log(m_log);
        return log ? readCycles(log) : Cycles{};
    }

private:
    void stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGINT);  // it writes out what it holds and ends
        int status = 0;
        for (int k = 0; k < 300; ++k) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
    }

    std::string m_dir, m_log;
    pid_t m_pid = 0;
    bool m_started = false;
};

}  // namespace graph_watch
