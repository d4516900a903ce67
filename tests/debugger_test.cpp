// gdb on a game's frame built with this build's flags for the game's own
// code: stopped in the frame's function, `next` walks its lines in source
// order, coming back only to the loop's head, without stopping in raymath or
// the standard library, and at each line `info locals` gives every local a
// value, those of the loop's body too.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace gametest {
namespace {

const std::string function = "step_particles";
constexpr int steps = 12;

struct Stop {
    std::string function;
    std::string file;
    int line;
};

// The line of the frame function's loop, the one place a step may go back to.
int loop_head_line() {
    const std::vector<std::string> lines = lines_of(read_file(STEPPING_GAME_SOURCE));
    bool in_function = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        in_function = in_function || lines[i].find(" " + function + "(") != std::string::npos;
        if (in_function && lines[i].find("for (") != std::string::npos) {
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

// Where each `frame` after a step said the program was.
std::vector<Stop> stops_in(const std::string& output) {
    static const std::regex frame_line(
        R"(^#0 +(?:0x[0-9a-f]+ in )?(?:\(anonymous namespace\)::)?(\S+) .* at (.+):(\d+)$)");
    std::vector<Stop> stops;
    for (const std::string& line : lines_of(output)) {
        std::smatch match;
        if (std::regex_match(line, match, frame_line)) {
            stops.push_back({match[1], std::filesystem::path(match[2].str()).filename(), std::stoi(match[3])});
        }
    }
    return stops;
}

TEST(Debugger, StepsThroughTheGamesLinesAndShowsItsLocals) {
    if (std::string(GDB_PATH).empty()) {
        GTEST_SKIP() << "gdb is not installed (scripts/setup.sh --debuggers installs it)";
    }
    const int loop_head = loop_head_line();
    ASSERT_NE(loop_head, 0) << "no loop in " << function << " in " << STEPPING_GAME_SOURCE;
    std::vector<std::string> command = {GDB_PATH,
                                        "-batch",
                                        "-nx",
                                        "-iex",
                                        "set debuginfod enabled off",
                                        "-ex",
                                        "set print frame-arguments none",
                                        "-ex",
                                        "set print elements 4",
                                        "-ex",
                                        "break " + function,
                                        "-ex",
                                        "run"};
    for (int i = 0; i < steps; ++i) {
        command.insert(command.end(), {"-ex", "next", "-ex", "frame", "-ex", "info locals"});
    }
    command.emplace_back(STEPPING_GAME_PATH);
    Launch launch;
    launch.command = command;

    const Outcome outcome = run(launch);

    // gdb's status is its last command's: the output tells the rest.
    ASSERT_FALSE(outcome.timed_out) << "gdb did not end: " << outcome.stalled;
    const std::string shown = "gdb printed:\n" + outcome.out + outcome.err;
    const std::vector<Stop> stops = stops_in(outcome.out);
    ASSERT_EQ(stops.size(), steps) << "not every step stopped in the program\n" << shown;
    const std::string source_file = std::filesystem::path(STEPPING_GAME_SOURCE).filename();
    std::ostringstream walked;
    std::string fault;
    int previous = 0;
    for (const Stop& stop : stops) {
        walked << " " << stop.file << ":" << stop.line << " (" << stop.function << ")";
        if (fault.empty() && (stop.function != function || stop.file != source_file)) {
            fault = "a step stopped outside " + function;
            fault += " in " + source_file;
        } else if (fault.empty() && stop.line <= previous && stop.line != loop_head) {
            fault = "a step went back, not to the loop's head at line " + std::to_string(loop_head);
        }
        previous = stop.line;
    }
    EXPECT_EQ(fault, "") << "steps:" << walked.str();
    EXPECT_EQ(outcome.out.find("<optimized out>"), std::string::npos) << shown;
    EXPECT_EQ(outcome.out.find("No locals."), std::string::npos) << shown;
    EXPECT_NE(outcome.out.find("\nmoved = {"), std::string::npos) << "the loop's locals were never shown\n" << shown;
}

}  // namespace
}  // namespace gametest
