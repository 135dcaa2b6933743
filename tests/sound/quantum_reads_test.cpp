#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "sound/quantum_reads.h"

namespace {

using sound::QuantumReads;

constexpr double kRate = 48000.0;

// A server that reads a quantum at the start of each cycle, a little late now and then as its
// thread is scheduled: cycle k's read leaves the index at (k + 1) quanta.
struct Server {
    std::int64_t quantum;
    double start;  // steady second of cycle 0
    std::vector<double> lateness;

    double period() const { return static_cast<double>(quantum) / kRate; }
    double readAt(std::size_t k) const { return start + static_cast<double>(k) * period() + lateness[k]; }
    // The index after every read up to `t`.
    double indexAt(double t) const {
        if (t < start) return 0;
        std::size_t k = static_cast<std::size_t>((t - start) / period()) + 1;
        while (k > 0 && readAt(k - 1) > t) --k;
        return static_cast<double>(k) * static_cast<double>(quantum);
    }
};

TEST(QuantumReads, AWriteGoesToTheFirstQuantumNotReadBeforeItLandsAtEveryReportPace) {
    struct Case {
        std::int64_t quantum;
        std::int64_t reportUsec;
    };
    const std::int64_t paces[] = {QuantumReads::kStartingUsec, QuantumReads::kRunningUsec, QuantumReads::kIdleUsec};
    std::vector<Case> cases;
    for (const std::int64_t q : {256, 512, 1024, 2048})
        for (const std::int64_t pace : paces) cases.push_back({q, pace});

    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "quantum " << c.quantum << ", a report every " << c.reportUsec << " us");
        const double pace = static_cast<double>(c.reportUsec) / 1e6;
        const double span = 60.0 + pace * (QuantumReads::kReports + 2);
        Server server{c.quantum, 1000.0, {}};
        std::uniform_real_distribution<double> late(0.0, 0.3e-3);
        for (double t = 0; t < span + 20.0; t += server.period()) server.lateness.push_back(late(random));

        QuantumReads reads(kRate);
        reads.setQuantum(c.quantum);
        double at = server.start + 0.0123;
        for (int n = 0; n < QuantumReads::kReports; ++n, at += pace) {
            ASSERT_FALSE(reads.known());
            reads.observe(at, server.indexAt(at));
        }
        ASSERT_TRUE(reads.known());
        const double lastReport = at - pace;

        // Writes made at any moment of the next ten seconds, landing within 4 ms.
        constexpr double kMargin = 0.004;
        std::uniform_real_distribution<double> when(lastReport, lastReport + 10.0);
        int wasted = 0;
        for (int n = 0; n < 2000; ++n) {
            const double now = when(random);
            const double open = reads.firstOpen(now, kMargin);
            // Never in a quantum read before the write can land: the phase, taken from reports
            // spread over the cycle, is off by no more than the largest gap between them.
            ASSERT_GE(open, server.indexAt(now + kMargin - 1.5e-3)) << "now " << now;
            // And never a quantum further than that.
            ASSERT_LE(open, server.indexAt(now + kMargin + 0.3e-3)) << "now " << now;
            if (open > server.indexAt(now)) ++wasted;
        }
        // Waiting for the next quantum is what a write in the last 4 ms of a cycle must do; at
        // 256 frames (5.3 ms) that is most of the cycle.
        const double mustWait = std::min(1.0, (kMargin + 0.3e-3) / server.period());
        EXPECT_LE(wasted, static_cast<int>(2000 * (mustWait + 0.1)));
    }
}

TEST(QuantumReads, KnowsNothingUntilItHasItsReportsAndAQuantum) {
    QuantumReads reads(kRate);
    for (int n = 0; n < QuantumReads::kReports; ++n) reads.observe(1000.0 + n * 0.01, 1024.0 * n);
    EXPECT_FALSE(reads.known());  // a server that reads as it plays has no quantum
    reads.setQuantum(1024);
    EXPECT_TRUE(reads.known());
    reads.clear();  // a new stream
    EXPECT_FALSE(reads.known());
    reads.setQuantum(1024);
    EXPECT_FALSE(reads.known());
}

}  // namespace
