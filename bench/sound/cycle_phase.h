#pragma once
// Where a play starts against a sound server's cycle decides how long its first tone waits for
// the server's next read: up to a quantum, and a user's clicks fall anywhere in it. A benchmark's
// own sleeps do not: counted from a recorder's start or a voice's readiness, both of which come
// on a cycle of the server, they put every press of a run at nearly the same point of it, and
// one run's mean then came out anywhere within a third of a quantum either way. So a timed press
// or call first waits for the k-th of n moments spread evenly over 2048 frames at 48 kHz: the
// cycle of PipeWire's largest quantum, and a whole number of cycles of every smaller one. They
// are counted from a moment the recorder saw a chunk of the server's arrive (its <out>.cycle
// file): the graph keeps its phase on the steady clock while it runs, but takes a new one when
// it starts again after every stream closed. With n such moments, the mean over them is within
// half a quantum / n of the mean over the whole cycle.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace bench {

inline constexpr double kLargestCycleSeconds = 2048.0 / 48000.0;

// The moment in the recorder's .cycle file at `path`; 0 without one.
inline double cycleOrigin(const char* path) {
    using namespace std::chrono;
    if (path == nullptr) return 0;
    // The recorder writes it some half a second after it started.
    for (int tries = 0; tries < 300; ++tries) {
        if (FILE* f = std::fopen(path, "r")) {
            double origin = 0;
            const bool read = std::fscanf(f, "%lf", &origin) == 1;
            std::fclose(f);
            if (read) return origin;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    std::fprintf(stderr, "no cycle origin in %s: timed from the steady clock's zero\n", path);
    return 0;
}

// kOfN: "k/n", as the scripts pass it (nothing or anything else means no wait); origin: from
// cycleOrigin().
inline void waitForCyclePoint(const char* kOfN, double origin) {
    int k = 0, n = 0;
    if (kOfN == nullptr || std::sscanf(kOfN, "%d/%d", &k, &n) != 2 || n <= 0 || k < 0) return;
    using namespace std::chrono;
    const double now = duration<double>(steady_clock::now().time_since_epoch()).count();
    const double point = (static_cast<double>(k % n) + 0.5) / static_cast<double>(n) * kLargestCycleSeconds;
    double at = origin + std::floor((now - origin) / kLargestCycleSeconds) * kLargestCycleSeconds + point;
    while (at < now + 0.002) at += kLargestCycleSeconds;  // time enough to sleep and wake
    std::this_thread::sleep_until(steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(at))));
}

}  // namespace bench
