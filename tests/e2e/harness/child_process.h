#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Environment = std::map<std::string, std::string>;

// One program started by the harness. It runs in its own process group, so that stopping it
// also stops whatever it started itself, and it is killed if the test process dies first.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;
        Environment env;             // the whole environment of the child
        std::string output;          // file for stdout and stderr; empty: /dev/null
        int passFd = -1;             // handed to the child as its fd 3
        std::string workingDir;      // empty: the caller's
    };

    ChildProcess() = default;
    explicit ChildProcess(const Options& options);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return m_pid; }
    bool running();
    // The exit status once the child has ended by itself (128 + signal if killed).
    std::optional<int> exitStatus();
    bool waitForExit(std::chrono::milliseconds timeout);
    // SIGTERM to its process group, then SIGKILL if it lingers; reaps it.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

private:
    void reap(int status);

    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// Runs a command to its end and returns its exit status and output (stdout and stderr).
struct RunResult {
    int status = -1;
    std::string output;
};
RunResult runCommand(const std::vector<std::string>& argv, const Environment& env,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));

}  // namespace e2e
