// Stops a whole process now and then (SIGSTOP, SIGCONT), as a descheduled program, a slow
// repaint or a slow X server would hold it, at moments spread over a passage: the passage is cut
// into equal slots and each stall starts at a random moment in its own slot. The moments come
// from a fixed seed, so a run can be repeated, and bear no relation to the notes on purpose.
//   dittley_stall <pid> <marker file> <stalls> <ms each> <span s> <seed> <log>
// Waits for <marker file> to appear (the passage starts), then stalls; the log gets
// "stall <from> <to>" in steady-clock seconds for each stall as it was.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "support/steady_now.h"

namespace {

void sleepUntil(double t) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(t);
    ts.tv_nsec = static_cast<long>((t - static_cast<double>(ts.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {}
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(stderr, "usage: %s <pid> <marker file> <stalls> <ms each> <span s> <seed> <log>\n", argv[0]);
        return 2;
    }
    const auto pid = static_cast<pid_t>(std::atoi(argv[1]));
    const int count = std::atoi(argv[3]);
    const double length = std::atof(argv[4]) / 1000, span = std::atof(argv[5]);
    // mt19937's sequence is fixed by the standard (the distributions are not): scale it by hand.
    std::mt19937 random(static_cast<std::uint32_t>(std::atoi(argv[6])));
    const double slot = span / count;
    std::vector<double> at;
    for (int k = 0; k < count; ++k)
        at.push_back(k * slot + static_cast<double>(random()) / 4294967296.0 * (slot - length - 0.05));

    for (int waited = 0; access(argv[2], F_OK) != 0; ++waited) {
        if (kill(pid, 0) != 0 || waited > 30000) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double start = steadyNow();
    FILE* log = std::fopen(argv[7], "w");
    if (log == nullptr) return 1;
    for (const double t : at) {
        sleepUntil(start + t);
        const double from = steadyNow();
        if (kill(pid, SIGSTOP) != 0) break;
        sleepUntil(from + length);
        kill(pid, SIGCONT);
        std::fprintf(log, "stall %.6f %.6f\n", from, steadyNow());
    }
    std::fclose(log);
    return 0;
}
