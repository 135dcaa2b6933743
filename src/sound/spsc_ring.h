#pragma once
#include <array>
#include <atomic>
#include <cstddef>

namespace sound {

// A fixed-size queue for one producer thread and one consumer thread: no locks and no
// allocation, so the audio callback may use it.
template <typename T, std::size_t N>
class SpscRing {
    static_assert(N > 0 && (N & (N - 1)) == 0, "capacity must be a power of two");

public:
    bool push(const T& item) {  // producer only; false when full
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == N) return false;
        m_items[tail % N] = item;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool pop(T& item) {  // consumer only; false when empty
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) return false;
        item = m_items[head % N];
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, N> m_items{};
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
};

}  // namespace sound
