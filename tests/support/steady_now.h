#pragma once
// The steady clock in seconds, as the tests and the sound benchmark stamp what they see.
#include <chrono>

inline double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
