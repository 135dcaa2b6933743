#pragma once
#include <chrono>
#include <thread>

namespace e2e {

using namespace std::chrono_literals;

// Every wait of the suite is on something the program shows; the timeout is only the point at
// which the test gives up, so it is generous for slow (sanitizer) builds and loaded machines.
constexpr std::chrono::milliseconds kPatience = 30s;

template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = kPatience,
               std::chrono::milliseconds interval = 20ms) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(interval);
    }
}

}  // namespace e2e
