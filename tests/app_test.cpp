// The program seen from outside: what it writes, how it ends, and what the
// display server sees of its window. The cases about its contract hold for
// any program grown from the placeholder, one with a frame loop too, which
// the run ends by closing its window; those about the placeholder itself
// check its line, title and size, from support/placeholder.hpp.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "placeholder.hpp"
#include "support/named_row.hpp"
#include "support/process.hpp"
#include "support/x_server.hpp"

namespace apptest {
namespace {

using placeholder::console_line;

// raylib's own log lines, which go to standard error; each starts with its level tag.
bool is_raylib_log(const std::string& line) {
    for (const char* level : {"TRACE: ", "DEBUG: ", "INFO: ", "WARNING: ", "ERROR: ", "FATAL: "}) {
        if (line.rfind(level, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Standard error less raylib's log lines: the program's own reports.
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
    EXPECT_FALSE(outcome.timed_out) << "the program did not end within the tests' " << table_bound.count() << " s";
    EXPECT_FALSE(outcome.signal.has_value()) << "the program died of signal " << outcome.signal.value_or(0);
    EXPECT_EQ(outcome.exit_code, exit_code);
}

class NormalRun : public testing::TestWithParam<std::vector<std::string>> {
protected:
    XServer server;
};

TEST_P(NormalRun, WritesTheLineOnceAndExitsZero) {
    const Outcome outcome = run(app_launch(server.display(), GetParam()));

    expect_ended_cleanly(outcome, 0);
    EXPECT_EQ(outcome.out, console_line + "\n");
    EXPECT_EQ(program_reports(outcome.err), "");
    // raylib's log stays in sight of a person at a terminal.
    EXPECT_NE(outcome.err.find("INFO: "), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Arguments, NormalRun,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--help"},
                                         std::vector<std::string>{"-w", "800", "a title", "--", ""}));

// The program's top-level windows that the display server showed.
std::vector<TracedWindow> shown_windows(const TracedRun& traced) {
    std::vector<TracedWindow> shown;
    for (const TracedWindow& window : traced.top_level_windows) {
        // The program's windows carry the class name that GLFW, or wine for a
        // Windows program, gives each window it makes. Wine's own helpers carry
        // none, such as the 1x1 window that wine 10 shows at 0,0 to hold the
        // drawing area of a window that closes.
        if (window.visible() && !window.wm_class.empty()) {
            shown.push_back(window);
        }
    }
    return shown;
}

// Every top-level window of the run, one a line, for a failure message.
std::string described(const TracedRun& traced) {
    std::string lines = "top-level windows:\n";
    for (const TracedWindow& window : traced.top_level_windows) {
        lines += window.id + " " + std::to_string(window.width) + "x" + std::to_string(window.height) + "+" +
                 std::to_string(window.x) + "+" + std::to_string(window.y) + (window.mapped ? " mapped" : "") +
                 " class '" + window.wm_class + "' title '" + window.title + "'\n";
    }
    return lines;
}

TEST(Window, DisplayServerSeesOneWindowOpenedAndClosed) {
    const XServer server;

    const TracedRun traced = run_traced(server, app_launch(server.display()));

    expect_ended_cleanly(traced.outcome, 0);
    const std::vector<TracedWindow> shown = shown_windows(traced);
    ASSERT_EQ(shown.size(), 1U) << described(traced) << traced.outcome.out;
    EXPECT_TRUE(shown[0].destroyed);
}

TEST(Placeholder, WindowHasItsSizeAndTitle) {
    const XServer server;

    const TracedRun traced = run_traced(server, app_launch(server.display()));

    const std::vector<TracedWindow> shown = shown_windows(traced);
    ASSERT_EQ(shown.size(), 1U) << described(traced) << traced.outcome.out;
    EXPECT_EQ(shown[0].client_width, placeholder::window_width);
    EXPECT_EQ(shown[0].client_height, placeholder::window_height);
    EXPECT_EQ(shown[0].title, placeholder::window_title);
}

struct Undeliverable : NamedRow<Undeliverable> {
    Stream out;
    const char* buffering;  // a stdbuf -o mode, or nullptr for the stream's default
    const char* report;     // what standard error must hold exactly
};

class UndeliverableOutput : public testing::TestWithParam<Undeliverable> {
protected:
    XServer server;
};

TEST_P(UndeliverableOutput, IsReportedWithStatusOne) {
    const Undeliverable& output = GetParam();
    Launch launch = app_launch(server.display());
    launch.out = output.out;
    // stdbuf reaches only a program on this machine's C library; any other
    // keeps its own runtime's buffering, and its target runs only the rows
    // where that is the row's buffering.
    if (output.buffering != nullptr && !std::string_view(STDBUF_PATH).empty()) {
        launch.command.insert(launch.command.begin(), {STDBUF_PATH, std::string("-o") + output.buffering});
    }

    const Outcome outcome = run(launch);

    expect_ended_cleanly(outcome, 1);
    EXPECT_EQ(program_reports(outcome.err), output.report);
}

constexpr const char* flush_full = "Failed to flush stdout: No space left on device\n";
constexpr const char* write_full = "Error: Enforcement failed (No space left on device)\n";
constexpr const char* flush_closed = "Failed to flush stdout: Bad file descriptor\n";
constexpr const char* write_closed = "Error: Enforcement failed (Bad file descriptor)\n";

INSTANTIATE_TEST_SUITE_P(Cases, UndeliverableOutput,
                         testing::Values(Undeliverable{{"FullDefault"}, Stream::Full, nullptr, flush_full},
                                         Undeliverable{{"FullLine"}, Stream::Full, "L", flush_full},
                                         Undeliverable{{"FullUnbuffered"}, Stream::Full, "0", write_full},
                                         Undeliverable{{"FullShortBuffer"}, Stream::Full, "16", write_full},
                                         Undeliverable{{"ClosedDefault"}, Stream::Closed, nullptr, flush_closed},
                                         Undeliverable{{"ClosedLine"}, Stream::Closed, "L", flush_closed},
                                         Undeliverable{{"ClosedUnbuffered"}, Stream::Closed, "0", write_closed},
                                         Undeliverable{{"ClosedShortBuffer"}, Stream::Closed, "16", write_closed},
                                         Undeliverable{{"ReadOnlyDefault"}, Stream::ReadOnly, nullptr, flush_closed},
                                         Undeliverable{{"ReadOnlyUnbuffered"}, Stream::ReadOnly, "0", write_closed}),
                         testing::PrintToStringParamName());

// With standard error closed as well, nothing may take over either stream.
TEST(ClosedStreams, StandardOutputAndErrorClosedEndWithStatusOne) {
    const XServer server;
    for (const char* buffering : {"-oL", "-o0"}) {
        SCOPED_TRACE(buffering);
        Launch launch = app_launch(server.display());
        if (!std::string_view(STDBUF_PATH).empty()) {
            launch.command.insert(launch.command.begin(), {STDBUF_PATH, buffering});
        }
        launch.out = Stream::Closed;
        launch.err = Stream::Closed;

        expect_ended_cleanly(run(launch), 1);
    }
}

TEST(NoDisplay, StillDeliversTheLineAndReportsTheWindow) {
    const Outcome outcome = run(app_launch(std::nullopt));

    expect_ended_cleanly(outcome, 1);
    EXPECT_EQ(outcome.out, console_line + "\n");
    EXPECT_EQ(program_reports(outcome.err), "Error: The window could not be opened; is a display available?\n");
}

// A display whose GPU offers an OpenGL level, as Mesa is told to play one:
// a build for that level or lower runs, a build for more is told what failed.
class OpenGlLevel : public testing::TestWithParam<const char*> {
protected:
    XServer server;
};

TEST_P(OpenGlLevel, RunsWhenOfferedTheBuildsLevelAndNamesItOtherwise) {
    const std::string built = RAYLIB_OPENGL_VERSION;
    if (built.empty()) {
        GTEST_SKIP() << "raylib was not built here, so its OpenGL level is not known";
    }
    const std::string offered = GetParam();
    Launch launch = app_launch(server.display());
    launch.environment = {"MESA_GL_VERSION_OVERRIDE=" + offered};

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.out, console_line + "\n") << outcome.err;
    const std::string reports = program_reports(outcome.err);
    if (std::stod(offered) >= std::stod(built)) {
        expect_ended_cleanly(outcome, 0);
        EXPECT_EQ(reports, "") << outcome.err;
    } else {
        expect_ended_cleanly(outcome, 1);
        EXPECT_EQ(lines_of(reports).size(), 1U) << reports;
        EXPECT_EQ(reports.rfind("Error: The window could not be opened: raylib could not get OpenGL " + built +
                                    " from the display; ",
                                0),
                  0U)
            << reports;
        EXPECT_NE(reports.find("-DRAYLIB_OPENGL_VERSION"), std::string::npos) << reports;
    }
}

INSTANTIATE_TEST_SUITE_P(Offered, OpenGlLevel, testing::Values("3.3", "3.1", "2.1"),
                         [](const testing::TestParamInfo<const char*>& case_info) {
                             std::string name = std::string("OpenGl") + case_info.param;
                             name.erase(name.find('.'), 1);
                             return name;
                         });

// A display whose OpenGL driver cannot load seems to offer no level at all:
// the report says that the driver did not load, after the loader's own
// lines, and gives no advice about the level.
TEST(OpenGlDriver, ThatDidNotLoadIsReportedAsSuch) {
    // As the sanitize preset preloads it, for its leak reports.
    const char* preloaded = std::getenv("LD_PRELOAD");
    if (preloaded != nullptr && std::string(preloaded).find("_dri.so") != std::string::npos) {
        GTEST_SKIP() << "a preloaded driver is there whatever Mesa's loader finds";
    }
    const XServer server;
    Launch launch = app_launch(server.display());
    launch.environment = {"LIBGL_DRIVERS_PATH=/nonexistent"};

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.out, console_line + "\n");
    if (outcome.exit_code == 0 || outcome.err.find("failed to load driver") == std::string::npos) {
        GTEST_SKIP() << "this Mesa found a driver without LIBGL_DRIVERS_PATH, or said nothing of one:\n" << outcome.err;
    }
    expect_ended_cleanly(outcome, 1);
    const std::vector<std::string> reports = lines_of(program_reports(outcome.err));
    ASSERT_FALSE(reports.empty()) << outcome.err;
    EXPECT_EQ(reports.back().rfind("Error: The window could not be opened: the display's OpenGL driver did not load "
                                   "(GLFW: ",
                                   0),
              0U)
        << outcome.err;
    EXPECT_EQ(outcome.err.find("-DRAYLIB_OPENGL_VERSION"), std::string::npos) << outcome.err;
}

// raylib ends the run on a fatal log; the line is still delivered, or its failure reported.
TEST(FatalRaylibLog, EndsTheRunWithStatusOneAfterTheFlush) {
    struct Case {
        Stream out;
        std::string delivered;
        std::string reports;
    };
    const XServer server;
    for (const Case& fatal : {Case{Stream::File, console_line + "\n", ""}, Case{Stream::Full, "", flush_full}}) {
        SCOPED_TRACE(fatal.out == Stream::File ? "to a file" : "to /dev/full");
        Launch launch = app_launch(server.display());
        launch.out = fatal.out;
        // LD_PRELOAD splits its list at spaces; a bare name is looked up in LD_LIBRARY_PATH, which does not.
        const std::filesystem::path stand_in = CLOSE_WINDOW_STAND_IN_PATH;
        launch.environment = {"LD_PRELOAD=" + stand_in.filename().string(),
                              "LD_LIBRARY_PATH=" + stand_in.parent_path().string()};

        const Outcome outcome = run(launch);

        expect_ended_cleanly(outcome, 1);
        EXPECT_NE(outcome.err.find("\nFATAL: CloseWindow stand-in: cannot go on\n"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, fatal.delivered);
        EXPECT_EQ(program_reports(outcome.err), fatal.reports);
    }
}

}  // namespace
}  // namespace apptest
