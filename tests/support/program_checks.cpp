#include "program_checks.hpp"

#include <gtest/gtest.h>

namespace gametest {
namespace {

// raylib's own log lines, which go to standard error; each starts with its level tag.
bool is_raylib_log(const std::string& line) {
    for (const char* level : {"TRACE: ", "DEBUG: ", "INFO: ", "WARNING: ", "ERROR: ", "FATAL: "}) {
        if (line.rfind(level, 0) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string program_reports(const std::string& err) {
    std::string own;
    for (const std::string& line : lines_of(err)) {
        if (!is_raylib_log(line)) {
            own += line + "\n";
        }
    }
    return own;
}

void expect_ended_cleanly(const Outcome& outcome, int exit_code) {
    EXPECT_FALSE(outcome.timed_out) << "the program hung: " << outcome.stalled;
    EXPECT_FALSE(outcome.signal.has_value()) << "the program died of signal " << outcome.signal.value_or(0);
    EXPECT_EQ(outcome.exit_code, exit_code);
}

std::vector<TracedWindow> shown_windows(const TracedRun& traced) {
    std::vector<TracedWindow> shown;
    for (const TracedWindow& window : traced.top_level_windows) {
        // The program's windows carry the class name that GLFW, or the
        // launcher that runs another system's program here, gives each window
        // it makes. A launcher's own helpers may carry none, such as a 1x1
        // window at 0,0 that holds the drawing area of a window that closes.
        if (window.visible() && !window.wm_class.empty()) {
            shown.push_back(window);
        }
    }
    return shown;
}

std::string described(const TracedRun& traced) {
    std::string lines = "top-level windows:\n";
    for (const TracedWindow& window : traced.top_level_windows) {
        lines += window.id + " " + std::to_string(window.width) + "x" + std::to_string(window.height) + "+" +
                 std::to_string(window.x) + "+" + std::to_string(window.y) + (window.mapped ? " mapped" : "") +
                 " class '" + window.wm_class + "' title '" + window.title + "'\n";
    }
    return lines;
}

}  // namespace gametest
