// Where the server stands, learnt from what a server that reads a quantum at a time reports,
// without a server: the first sample a write can change is never one the server has taken.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "sound/read_position.h"

namespace {

using sound::ReadPosition;

constexpr double kRate = 48000.0;
constexpr double kStart = 1000.0;  // steady second at which the stream started

// PipeWire's server for the PulseAudio protocol: its sink plays the sample clock, and it takes a
// whole quantum out of the queue at the start of each cycle, a cycle before its sink plays it, so
// its read index runs one to two quanta ahead of the sink. The position the client library says
// is played runs a quantum ahead of the sink.
struct QuantumServer {
    double quantum;
    double sink(double t) const { return (t - kStart) * kRate; }
    double played(double t) const { return sink(t) + quantum; }
    double readIndex(double t) const { return (std::floor(sink(t) / quantum) + 2) * quantum; }
};

// Feeds reports at the voice's starting pace for `seconds`, as the voice does while it starts.
double feed(ReadPosition& p, const QuantumServer& s, double from, double seconds) {
    double t = from;
    for (; t < from + seconds; t += 8.75e-3) {
        p.played(s.played(t), t, 0.0, true);
        p.steer(s.played(t), t);
        p.report(s.readIndex(t), t, t);
    }
    return t;
}

TEST(ReadPosition, LearnsTheQuantumAndNeverLetsAWriteIntoWhatTheServerTook) {
    for (const double quantum : {256.0, 1024.0, 2048.0}) {
        SCOPED_TRACE(quantum);
        const QuantumServer server{quantum};
        ReadPosition p(kRate);
        p.start(kStart);
        double t = feed(p, server, kStart, 0.5);
        EXPECT_FALSE(p.settledAt(t));  // the library's smoothing has not settled yet
        t = feed(p, server, t, 1.5);
        ASSERT_TRUE(p.settledAt(t));
        EXPECT_NEAR(p.quantumMs(), quantum * 1000.0 / kRate, 1e-9);
        EXPECT_NEAR(p.pullMs(), ReadPosition::kWakeMarginMs + ReadPosition::kSlackMs + quantum * 1000.0 / kRate, 1e-9);
        const double margin = ReadPosition::kWriteMarginMs / 1000.0;
        // The phase of the server's reads is known to within the largest gap between the reports
        // it was taken from (1.2 ms at these paces): the margin covers that, and the write's way.
        const double gap = 1.2e-3;
        // At every point of a cycle: a write made now lands after every read up to its arrival,
        // and not much later than the next one.
        for (double now = t; now < t + 0.2; now += 0.37e-3) {
            const double played = server.played(now);
            const auto earliest = static_cast<double>(p.earliestRewritable(played, now));
            const double first = p.firstOpen(played, now);
            EXPECT_GE(first, server.readIndex(now + margin - gap)) << "at " << now - t;
            EXPECT_LE(first, earliest);
            EXPECT_LE(earliest, server.readIndex(now) + quantum + margin * kRate + 4) << "at " << now - t;
        }
    }
}

TEST(ReadPosition, UntilTheLeadIsKnownTheServersStepCountsAsItsOwnQueue) {
    const QuantumServer server{1024.0};
    ReadPosition p(kRate);
    p.start(kStart);
    const double t = feed(p, server, kStart, 0.3);  // past the start-up, before the mapping's lead is known
    ASSERT_FALSE(p.leadKnown());
    for (double now = t; now < t + 0.05; now += 0.5e-3) {
        const double played = server.played(now);
        EXPECT_GE(static_cast<double>(p.earliestRewritable(played, now)), server.readIndex(now))
            << "at " << now - t;
    }
}

}  // namespace
