// What any program's run is held to, whatever the game: how it ended, what
// it reported besides raylib's log, and which windows the display showed.
#pragma once

#include <string>
#include <vector>

#include "process.hpp"
#include "x_server.hpp"

namespace gametest {

// Standard error less raylib's log lines: the program's own reports.
std::string program_reports(const std::string& err);

// It ended by itself, without hanging, with this status.
void expect_ended_cleanly(const Outcome& outcome, int exit_code);

// The program's top-level windows that the display server showed.
std::vector<TracedWindow> shown_windows(const TracedRun& traced);

// Every top-level window of the run, one a line, for a failure message.
std::string described(const TracedRun& traced);

}  // namespace gametest
