/*
 * Starts programs with fork and exec and follows each until it has been reaped. The constructor
 * sets up the child's group, descriptors and directory; running() polls without blocking, and
 * waitForExit, exitStatus and stop build on it through the shared m_pid and m_status. A collected
 * status is kept, because the kernel hands it out only once. runCommand uses all this to run a
 * command and read its output back from a temporary file.
 */
#include "harness/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// The pointers lead into the strings passed in, so that vector must outlive the result unchanged.
// The closing null is the end mark exec expects.
std::vector<char*> cStrings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ChildProcess::ChildProcess(const Options& options) {
    // Strings and pointer arrays are built before the fork, so that the child need not allocate:
    // another thread could have held the allocator's lock at that moment.
    std::vector<std::string> argv = options.argv;
    std::vector<std::string> env;
    for (const auto& [key, value] : options.env) env.push_back(key + "=" + value);
    auto cArgv = cStrings(argv);
    auto cEnv = cStrings(env);
    const std::string output = options.output.empty() ? "/dev/null" : options.output;
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before the line above took effect sends no signal any more; the
        // changed parent pid gives it away.
        if (getppid() != parent) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(127);
        if (in >= 0) dup2(in, 0);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (options.passFd >= 0) {
            // dup2 leaves the copy open across exec, but on equal numbers it does nothing, so a
            // close-on-exec flag on 3 has to be cleared by hand.
            if (options.passFd != 3) {
                dup2(options.passFd, 3);
            } else {
                fcntl(3, F_SETFD, 0);
            }
        }
        // Only 0 to 3 are meant for the child.
        for (int fd = options.passFd >= 0 ? 4 : 3; fd < 1024; ++fd) close(fd);
        // The program is looked up in the PATH of this process, not in the one from options.env.
        // If exec fails, the reason lands in the output file, which is already fd 2.
        execvpe(cArgv[0], cArgv.data(), cEnv.data());
        std::perror(cArgv[0]);
        _exit(127);
    }
    setpgid(pid, pid);  // also from here, so the group exists before we might signal it
    m_pid = pid;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : m_pid(other.m_pid), m_status(other.m_status) {
    other.m_pid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held so far must end first, or its pid would be lost and nobody could reap it.
        stop();
        m_pid = other.m_pid;
        m_status = other.m_status;
        other.m_pid = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() { stop(); }

void ChildProcess::reap(int status) {
    // A child killed by SIGKILL (9) gives 137, as in a shell.
    if (WIFEXITED(status)) m_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) m_status = 128 + WTERMSIG(status);
    else m_status = -1;
}

bool ChildProcess::running() {
    // After reaping, the pid may belong to a stranger, so a known status ends the matter without
    // another waitpid.
    if (m_pid <= 0 || m_status) return false;
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        reap(status);
        return false;
    }
    return r == 0;
}

std::optional<int> ChildProcess::exitStatus() {
    // Called for its side effect: it collects the status if the child has ended meanwhile.
    running();
    return m_status;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        // Checked after running(), so even a zero timeout polls once.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (m_pid <= 0) return;
    if (running()) {
        kill(-m_pid, SIGTERM);
        kill(m_pid, SIGTERM);
        if (!waitForExit(grace)) {
            kill(-m_pid, SIGKILL);
            kill(m_pid, SIGKILL);
            int status = 0;
            if (waitpid(m_pid, &status, 0) == m_pid) reap(status);
        }
    }
    // What the child started in its group goes with it.
    kill(-m_pid, SIGKILL);
    // m_status stays, so exitStatus() still answers after stop().
    m_pid = -1;
}

RunResult runCommand(const std::vector<std::string>& argv, const Environment& env, std::chrono::milliseconds timeout) {
    char path[] = "/tmp/dittley-e2e-run-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    RunResult result;
    {
        ChildProcess child({argv, env, path, -1, {}});
        // On a timeout the status stays -1, and the output is what was written until stop().
        if (child.waitForExit(timeout)) result.status = *child.exitStatus();
        child.stop();
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    std::remove(path);
    return result;
}

}  // namespace e2e
