// The other tests run the program and expect it to end: by itself, as the
// placeholder does, or when its window is asked to close, as a game with a
// frame loop does. This one runs before them, and when the program does not
// end they are not run: the table waits for it once, not once per case.

#include <gtest/gtest.h>

#include "support/process.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

TEST(Program, Ends) {
    const XServer server;
    const Launch launch = game_launch(server.display());

    if (const Outcome outcome = run(launch); outcome.timed_out) {
        FAIL() << "the program did not end, by itself or when its window was asked to close (WM_DELETE_WINDOW, "
                  "which raylib reports through WindowShouldClose): "
               << outcome.stalled;
    }
}

}  // namespace
}  // namespace gametest
