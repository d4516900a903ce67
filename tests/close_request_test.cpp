// A game's frame loop (source/frame_loop.hpp) asked to close from outside:
// Ctrl+C in its terminal or SIGTERM ends the loop as the window's close
// button does, so the game still closes its window, delivers the line it
// had not flushed yet and exits 0; a second Ctrl+C ends it at once, even
// when a frame hangs.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <ostream>
#include <vector>

#include "support/looping_game.hpp"
#include "support/named_row.hpp"
#include "support/process.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

struct Requests : NamedRow<Requests> {
    std::vector<int> signals;
    bool stuck;  // the game hangs in a frame
    // How it ends: by its own exit 0 with its line, or killed by this signal.
    int killed_by;
};

class CloseRequest : public testing::TestWithParam<Requests> {
protected:
    XServer server;
};

TEST_P(CloseRequest, EndsTheLoop) {
    const Requests& requests = GetParam();
    const TempDirectory directory;
    Launch launch = looping_game_launch(LOOPING_GAME_PATH, directory, requests.stuck);
    launch.display = server.display();
    launch.signals = requests.signals;

    const Outcome outcome = run(launch);

    EXPECT_FALSE(outcome.timed_out) << "the game did not end: " << outcome.stalled;
    if (requests.killed_by == 0) {
        EXPECT_EQ(outcome.signal, std::nullopt) << "the signal ended the game instead of its loop";
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, looping_game_line + "\n");
    } else {
        EXPECT_EQ(outcome.signal, requests.killed_by) << outcome.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseRequest,
                         testing::Values(Requests{{"Interrupt"}, {SIGINT}, false, 0},
                                         Requests{{"Terminate"}, {SIGTERM}, false, 0},
                                         Requests{{"SecondInterrupt"}, {SIGINT, SIGINT}, true, SIGINT}),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace gametest
