#pragma once
// A listening take recorded through a private PipeWire is taken again only when it failed its
// checks and the server's graph missed a cycle during it (graph_watch.h): the damage is then the
// server's. Every retake is printed, and a take that failed while the graph kept time fails the
// test with what it found.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/graph_watch.h"

namespace server_takes {

// A machine whose processors the host withholds for a while misses cycles take after take: the
// takes are spread over some 30 s, so that a retake comes after such a spell has passed.
constexpr int kTakes = 5;

// What a take is watched with: started before it, and asked after it for the graph's cycles
// (`started` false where it found no PipeWire to watch).
struct Watched {
    graph_watch::Cycles cycles;
    bool started = false;
};
using Watch = std::function<std::function<Watched()>()>;

// `take` records and checks one take; `between` readies the next one.
inline void takeAgainWhenWatchedMissed(const Watch& watch, const std::function<void()>& take,
                                       const std::function<void()>& between,
                                       std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    for (int n = 1;; ++n) {
        testing::TestPartResultArray failures;
        const auto finish = watch();
        {
            const testing::ScopedFakeTestPartResultReporter catcher(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            take();
        }
        const Watched watched = finish();
        const int missed = watched.cycles.missed;
        // A watch that saw nothing would let every damaged take fail: say why.
        if (watched.started && watched.cycles.seen == 0)
            ADD_FAILURE() << "pw-profiler saw no cycle of the server's graph";
        if (failures.size() == 0) return;
        if (missed > 0 && n < kTakes) {
            std::cout << "take " << n << " failed while the server's graph missed " << missed
                      << " cycles; taken again. Its first failure: " << failures.GetTestPartResult(0).summary() << '\n';
            std::this_thread::sleep_for(pause);
            if (between) between();
            continue;
        }
        for (int k = 0; k < failures.size(); ++k) {
            const testing::TestPartResult& f = failures.GetTestPartResult(k);
            ADD_FAILURE_AT(f.file_name() != nullptr ? f.file_name() : "(unknown)", f.line_number()) << f.message();
        }
        if (missed > 0) ADD_FAILURE() << "the server's graph missed cycles in each of " << kTakes << " takes";
        return;
    }
}

// The same, watched through pw-profiler. `env` is the environment of the server's clients
// (empty: this process's).
inline void takeAgainWhenTheServerMissed(const std::vector<std::string>& env, const std::function<void()>& take,
                                         const std::function<void()>& between = {}) {
    const Watch profiler = [&env] {
        auto watch = std::make_shared<graph_watch::GraphWatch>(env);
        return std::function<Watched()>([watch] { return Watched{watch->cycles(), watch->started()}; });
    };
    takeAgainWhenWatchedMissed(profiler, take, between, std::chrono::seconds(3));
}

}  // namespace server_takes
