#include "sound/quantum_reads.h"

#include <algorithm>
#include <cmath>

namespace sound {

void QuantumReads::observe(double at, double read) {
    m_phases[static_cast<std::size_t>(m_count) % m_phases.size()] = at - read / m_rate;
    ++m_count;
    m_lastRead = read;
}

void QuantumReads::clear() {
    m_count = 0;
    m_quantum = 0;
}

double QuantumReads::firstOpen(double now, double margin) const {
    const auto known = std::min<std::size_t>(static_cast<std::size_t>(m_count), m_phases.size());
    const double phase = *std::min_element(m_phases.begin(), m_phases.begin() + static_cast<std::ptrdiff_t>(known));
    const double period = static_cast<double>(m_quantum) / m_rate;
    // The read that leaves the index at i comes at phase + i / rate. The one that left it where
    // the last report saw it has been; the write lands at now + margin at the latest, and every
    // read before that takes a quantum from in front of it.
    const double sinceLast = now + margin - (phase + m_lastRead / m_rate);
    const double reads = std::max(0.0, std::floor(sinceLast / period));
    return m_lastRead + reads * static_cast<double>(m_quantum);
}

}  // namespace sound
