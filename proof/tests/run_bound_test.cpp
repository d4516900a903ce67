// The suite's bound on a run (tests/support/process.hpp) catches a hang,
// never a slow run: a run that keeps showing progress goes on past the
// bound, as a program on a crowded machine does, and one that shows none
// for as long is killed, with what it showed and when it last progressed.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/named_row.hpp"
#include "support/process.hpp"

namespace gametest {
namespace {

struct Runs : NamedRow<Runs> {
    const char* script;  // for sh -c, six seconds of it unless it hangs
    bool hangs;
    const char* out;
    const char* last_progress;  // in the report of a hang
};

class RunBound : public testing::TestWithParam<Runs> {};

TEST_P(RunBound, CatchesOnlyARunThatStopsProgressing) {
    const Runs& runs = GetParam();
    Launch launch;
    launch.command = {"/bin/sh", "-c", runs.script};
    // Half of what the slow runs take.
    launch.own_bound = std::chrono::seconds(3);

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.timed_out, runs.hangs) << outcome.stalled;
    EXPECT_EQ(outcome.out, runs.out);
    if (runs.hangs) {
        EXPECT_NE(outcome.stalled.find(runs.last_progress), std::string::npos) << outcome.stalled;
    } else {
        EXPECT_EQ(outcome.exit_code, 0) << outcome.stalled;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunBound,
    testing::Values(
        // A line a second, as a program logs its start.
        Runs{{"WritesSlowly"}, "for i in 1 2 3 4 5 6; do echo $i; sleep 1; done", false, "1\n2\n3\n4\n5\n6\n", ""},
        // A process a second and nothing written, as wine's start or a build's steps go.
        Runs{{"StartsProcessesSlowly"}, "for i in 1 2 3 4 5 6; do sleep 1; done", false, "", ""},
        Runs{{"Hangs"}, "echo started; exec sleep 600", true, "started\n", "progress: its standard output grew"}),
    testing::PrintToStringParamName());

}  // namespace
}  // namespace gametest
