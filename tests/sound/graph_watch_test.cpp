// The graph watch's reading of pw-profiler's log (only a cycle in which a node did not finish,
// or whose xrun count went up, is a missed one), and the retake rule built on it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/graph_watch.h"
#include "support/server_takes.h"

namespace {

// One cycle: the driver's four figures, then per node id, two times, end, latency, duration,
// status, xruns; a place without a node is blank, as the profiler writes it.
std::string cycle(const std::string& nodes) {
    return "21325\t137\t0\t21333\t" + nodes + " \t \t \t \t \t \t \t \t\n";
}
std::string node(int id, int status, int xruns) {
    const std::string times = "\t10\t84\t108\t74\t24\t";
    return std::to_string(id) + times + std::to_string(status) + "\t" + std::to_string(xruns) + "\t";
}

TEST(GraphWatch, CountsTheCyclesInWhichANodeMissedItsDeadline) {
    struct Case {
        const char* what;
        std::string log;
        int missed;
    };
    const Case cases[] = {
        {"every node finished", cycle(node(43, 3, 0) + node(49, 3, 0)) + cycle(node(43, 3, 0) + node(49, 3, 0)), 0},
        {"a cycle with only the driver", cycle("") + cycle(node(43, 3, 2)), 0},
        {"a node still triggered, twice in one cycle",
         cycle(node(43, 3, 0)) + cycle(node(43, 1, 0) + node(49, 2, 0)) + cycle(node(43, 3, 0)), 1},
        {"an xrun counted", cycle(node(43, 3, 4) + node(49, 3, 0)) + cycle(node(43, 3, 5) + node(49, 3, 0)), 1},
        {"a node that joins with xruns of its own", cycle(node(43, 3, 0)) + cycle(node(43, 3, 0) + node(49, 3, 7)), 0},
    };
    for (const Case& c : cases) {
        std::istringstream log(c.log);
        const graph_watch::Cycles read = graph_watch::readCycles(log);
        EXPECT_EQ(read.missed, c.missed) << c.what;
        EXPECT_EQ(read.seen, static_cast<int>(std::count(c.log.begin(), c.log.end(), '\n'))) << c.what;
    }
}

}  // namespace

// The retake rule, with the watch's answers given: a failed take is taken again only while the
// graph missed cycles, and every failure of the last take stands.
struct Outcome {
    int takes = 0, readied = 0;
    std::vector<std::string> failures;
};
Outcome takes(std::vector<int> missedPerTake, std::vector<bool> failPerTake, int seen = 100) {
    Outcome out;
    testing::TestPartResultArray reported;
    {
        const testing::ScopedFakeTestPartResultReporter catcher(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reported);
        const server_takes::Watch watch = [&] {
            const int missed = missedPerTake.at(static_cast<std::size_t>(out.takes));
            return std::function<server_takes::Watched()>([=] { return server_takes::Watched{{seen, missed}, true}; });
        };
        server_takes::takeAgainWhenWatchedMissed(
            watch, [&] { EXPECT_FALSE(failPerTake.at(static_cast<std::size_t>(out.takes++))) << "damaged take"; },
            [&] { ++out.readied; });
    }
    for (int k = 0; k < reported.size(); ++k) out.failures.push_back(reported.GetTestPartResult(k).message());
    return out;
}

bool mentions(const Outcome& o, const std::string& text) {
    return std::any_of(o.failures.begin(), o.failures.end(),
                       [&](const std::string& f) { return f.find(text) != std::string::npos; });
}

TEST(ServerTakes, AFailedTakeIsTakenAgainOnlyWhileTheServersGraphMissedCycles) {
    const Outcome clean = takes({0}, {false});
    EXPECT_EQ(clean.takes, 1);
    EXPECT_TRUE(clean.failures.empty());

    const Outcome programsFault = takes({0, 0}, {true, false});
    EXPECT_EQ(programsFault.takes, 1);
    ASSERT_EQ(programsFault.failures.size(), 1u);
    EXPECT_TRUE(mentions(programsFault, "damaged take"));

    const Outcome serversFault = takes({3, 0}, {true, false});
    EXPECT_EQ(serversFault.takes, 2);
    EXPECT_EQ(serversFault.readied, 1);
    EXPECT_TRUE(serversFault.failures.empty());

    const auto n = static_cast<std::size_t>(server_takes::kTakes);
    const Outcome everyTake = takes(std::vector<int>(n, 2), std::vector<bool>(n, true));
    EXPECT_EQ(everyTake.takes, server_takes::kTakes);
    EXPECT_TRUE(mentions(everyTake, "damaged take"));
    EXPECT_TRUE(mentions(everyTake, "missed cycles in each of " + std::to_string(n) + " takes"));

    const Outcome blind = takes({0}, {false}, 0);  // the profiler reached nothing
    EXPECT_TRUE(mentions(blind, "saw no cycle"));
}
