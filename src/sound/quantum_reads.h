#pragma once
#include <array>
#include <cstdint>

namespace sound {

// Where a sound server that takes a whole quantum out of a stream's queue at the start of each
// of its cycles (PipeWire's server for the PulseAudio protocol) will next read. Its read index
// then stands still through a cycle and jumps by a quantum at the next, at moments that keep
// one phase against the sample count: for every read, "moment - index / rate" is the same.
// A report seen at any point of a cycle gives that difference plus the time since the cycle's
// read, so the least over reports spread over the cycle is the phase itself. A write made well
// before the next read lands in the quantum that read takes; one made later has to wait a
// quantum more.
class QuantumReads {
public:
    static constexpr int kReports = 40;  // the reports the phase is taken from, the latest ones
    // The voice asks for reports on a clock of its own: often while its stream starts, now and
    // then while notes play, seldom between passages. At each of these periods the latest
    // kReports reports fall all over a cycle of any quantum from 256 to 2048 frames, with no gap
    // over 1.2 ms between them. A round period would beat with a quantum and put them at a few
    // points of its cycle only.
    static constexpr std::int64_t kStartingUsec = 8'750;
    static constexpr std::int64_t kRunningUsec = 364'400;
    static constexpr std::int64_t kIdleUsec = 3'977'600;

    explicit QuantumReads(double sampleRate) : m_rate(sampleRate) {}

    // A report: at steady-clock second `at` the read index stood at `read`.
    void observe(double at, double read);
    // The server's quantum, in samples: 0 while unknown or for a server that reads as it plays.
    void setQuantum(std::int64_t samples) { m_quantum = samples; }
    void clear();

    bool known() const { return m_quantum > 0 && m_count >= kReports; }
    // The first sample a write made at `now` can still change, given that it reaches the server
    // `margin` seconds later at the most. Only when known().
    double firstOpen(double now, double margin) const;

private:
    double m_rate;
    std::int64_t m_quantum = 0;
    std::array<double, kReports> m_phases{};  // "moment - index / rate" of the latest reports, a ring
    int m_count = 0;
    double m_lastRead = 0;
};

}  // namespace sound
