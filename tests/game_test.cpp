// What any game must do, whatever it shows: it ends with status 0 when its
// window is closed as its user closes it (or by itself), reports nothing on
// standard error but raylib's log, and the display server sees its one
// window open and close. These cases take nothing from the game but its build.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/program_checks.hpp"
#include "support/target.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

class Run : public testing::TestWithParam<std::vector<std::string>> {
protected:
    XServer server;
};

TEST_P(Run, EndsWithStatusZeroAndReportsNothing) {
    const Outcome outcome = run(game_launch(server.display(), GetParam()));

    expect_ended_cleanly(outcome, 0);
    EXPECT_EQ(program_reports(outcome.err), "");
    // raylib's log stays in sight of a person at a terminal: on standard
    // output, raylib's own default, or on standard error, as the placeholder has it.
    EXPECT_NE((outcome.out + outcome.err).find("INFO: "), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Arguments, Run,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--help"},
                                         std::vector<std::string>{"-w", "800", "a title", "--", ""}));

// Its client area is the size the game gave raylib, which raylib logs as it
// opens the window.
TEST(Window, DisplayServerSeesOneWindowOfItsSizeOpenedAndClosed) {
    if (const std::string why = lacking({Lack::X11Window}); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const XServer server;

    const TracedRun traced = run_traced(server, game_launch(server.display()));

    expect_ended_cleanly(traced.outcome, 0);
    const std::vector<TracedWindow> shown = shown_windows(traced);
    ASSERT_EQ(shown.size(), 1U) << described(traced) << traced.outcome.out;
    EXPECT_TRUE(shown[0].destroyed);
    const std::string log = traced.outcome.out + traced.outcome.err;
    std::smatch size;
    ASSERT_TRUE(std::regex_search(log, size, std::regex(R"(> Screen size: +(\d+) x (\d+))"))) << log;
    EXPECT_EQ(shown[0].client_width, std::stoi(size[1])) << described(traced);
    EXPECT_EQ(shown[0].client_height, std::stoi(size[2])) << described(traced);
}

}  // namespace
}  // namespace gametest
