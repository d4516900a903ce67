// The placeholder in source/app.cpp, as its user sees it: its line, once,
// its window's title and size (from placeholder.json), and how it reports
// output it could not deliver or a window it could not open. A game deletes
// the tests/placeholder* files once it is no longer the placeholder; the
// cases of tests/game_test.cpp hold it to what any game must do.

#include "placeholder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/named_row.hpp"
#include "support/process.hpp"
#include "support/program_checks.hpp"
#include "support/target.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

using placeholder::console_line;
using placeholder::expected_from;

class NormalRun : public testing::TestWithParam<std::vector<std::string>> {
protected:
    XServer server;
};

TEST_P(NormalRun, WritesTheLineOnceAndExitsZero) {
    const Outcome outcome = run(game_launch(server.display(), GetParam()));

    expect_ended_cleanly(outcome, 0);
    EXPECT_EQ(outcome.out, console_line + "\n") << expected_from;
    EXPECT_EQ(program_reports(outcome.err), "");
    // raylib's log stays in sight of a person at a terminal.
    EXPECT_NE(outcome.err.find("INFO: "), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Arguments, NormalRun,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--help"},
                                         std::vector<std::string>{"-w", "800", "a title", "--", ""}));

TEST(Placeholder, WindowHasItsSizeAndTitle) {
    if (const std::string why = lacking({Lack::X11Window}); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const XServer server;

    const TracedRun traced = run_traced(server, game_launch(server.display()));

    const std::vector<TracedWindow> shown = shown_windows(traced);
    ASSERT_EQ(shown.size(), 1U) << described(traced) << traced.outcome.out;
    EXPECT_EQ(shown[0].client_width, placeholder::window_width) << expected_from;
    EXPECT_EQ(shown[0].client_height, placeholder::window_height) << expected_from;
    EXPECT_EQ(shown[0].title, placeholder::window_title) << expected_from;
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
    if (const std::string why = lacking({Lack::StandardStreams}); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Undeliverable& output = GetParam();
    // stdbuf reaches only a program on this machine's C library; any other
    // keeps its own runtime's buffering, the stream's default or, out of
    // stdbuf's reach too, none on a device: only the rows of that buffering apply.
    const bool stdbuf_reaches = !std::string_view(STDBUF_PATH).empty();
    if (!stdbuf_reaches) {
        const std::string unbuffered = lacking({Lack::DeviceBuffering});
        const bool applies = unbuffered.empty()
                                 ? output.buffering == nullptr
                                 : output.buffering != nullptr && output.buffering == std::string_view("0");
        if (!applies) {
            GTEST_SKIP() << "stdbuf cannot reach this target's C runtime, whose buffering is not this row's"
                         << (unbuffered.empty() ? "" : ": " + unbuffered);
        }
    }
    Launch launch = game_launch(server.display());
    launch.out = output.out;
    if (output.buffering != nullptr && stdbuf_reaches) {
        launch.command.insert(launch.command.begin(), {STDBUF_PATH, std::string("-o") + output.buffering});
    }

    const Outcome outcome = run(launch);

    expect_ended_cleanly(outcome, 1);
    EXPECT_EQ(program_reports(outcome.err), output.report) << outcome.err;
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
    if (const std::string why = lacking({Lack::StandardStreams}); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const XServer server;
    for (const char* buffering : {"-oL", "-o0"}) {
        SCOPED_TRACE(buffering);
        Launch launch = game_launch(server.display());
        if (!std::string_view(STDBUF_PATH).empty()) {
            launch.command.insert(launch.command.begin(), {STDBUF_PATH, buffering});
        }
        launch.out = Stream::Closed;
        launch.err = Stream::Closed;

        expect_ended_cleanly(run(launch), 1);
    }
}

TEST(NoDisplay, StillDeliversTheLineAndReportsTheWindow) {
    if (const std::string why = lacking({Lack::X11Window}); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Outcome outcome = run(game_launch(std::nullopt));

    expect_ended_cleanly(outcome, 1);
    EXPECT_EQ(outcome.out, console_line + "\n") << expected_from;
    EXPECT_EQ(program_reports(outcome.err), "Error: The window could not be opened; is a display available?\n");
}

// A Wayland session whose compositor is gone, and no X server: with a
// raylib whose GLFW has Wayland, the window is reported as without a display.
TEST(Wayland, NoCompositorAndNoXServerEndWithStatusOneAfterTheLine) {
    if (TEST_WAYLAND == 0) {
        GTEST_SKIP() << "configure with -DTEST_WAYLAND=ON and a raylib whose GLFW has Wayland to run this";
    }
    const TempDirectory empty_runtime_directory;
    Launch launch = game_launch(std::nullopt);
    launch.environment = {"XDG_RUNTIME_DIR=" + empty_runtime_directory.path().string(), "WAYLAND_DISPLAY=wayland-test",
                          "XDG_SESSION_TYPE=wayland"};

    const Outcome outcome = run(launch);

    EXPECT_FALSE(outcome.timed_out) << outcome.stalled;
    EXPECT_FALSE(outcome.signal.has_value()) << "signal " << outcome.signal.value_or(0);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, console_line + "\n") << expected_from;
    EXPECT_NE(outcome.err.find("Error: The window could not be opened"), std::string::npos) << outcome.err;
}

// A display whose GPU offers an OpenGL level, as Mesa is told to play one:
// a build for that level or lower runs, a build for more is told what failed.
class OpenGlLevel : public testing::TestWithParam<const char*> {
protected:
    XServer server;
};

TEST_P(OpenGlLevel, RunsWhenOfferedTheBuildsLevelAndNamesItOtherwise) {
    if (const std::string why = lacking({Lack::X11Window}); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string built = RAYLIB_OPENGL_VERSION;
    if (built.empty()) {
        GTEST_SKIP() << "raylib was not built here, so its OpenGL level is not known";
    }
    const std::string offered = GetParam();
    Launch launch = game_launch(server.display());
    launch.environment = {"MESA_GL_VERSION_OVERRIDE=" + offered};

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.out, console_line + "\n") << expected_from << outcome.err;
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
    if (const std::string why = lacking({Lack::X11Window, Lack::DriverReport}); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // As the sanitize preset preloads it, for its leak reports.
    const char* preloaded = std::getenv("LD_PRELOAD");
    if (preloaded != nullptr && std::string(preloaded).find("_dri.so") != std::string::npos) {
        GTEST_SKIP() << "a preloaded driver is there whatever Mesa's loader finds";
    }
    const XServer server;
    Launch launch = game_launch(server.display());
    launch.environment = {"LIBGL_DRIVERS_PATH=/nonexistent"};

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.out, console_line + "\n") << expected_from;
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

// raylib ends the run on a fatal log; the line is still delivered, or its
// failure reported. A log line of any length reaches standard error whole.
TEST(FatalRaylibLog, EndsTheRunWithStatusOneAfterTheFlush) {
    struct Case {
        Stream out;
        std::string delivered;
        std::string reports;
    };
    if (const std::string why = lacking({Lack::StandardStreams}); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // The stand-in is built with this machine's own program, the one it can be preloaded into.
    if (std::string_view(CLOSE_WINDOW_STAND_IN_PATH).empty()) {
        GTEST_SKIP() << "the stand-in for raylib's CloseWindow is a library of this machine, which only its own "
                        "build's program preloads";
    }
    const XServer server;
    for (const Case& fatal : {Case{Stream::File, console_line + "\n", ""}, Case{Stream::Full, "", flush_full}}) {
        SCOPED_TRACE(fatal.out == Stream::File ? "to a file" : "to /dev/full");
        Launch launch = game_launch(server.display());
        launch.out = fatal.out;
        // LD_PRELOAD splits its list at spaces; a bare name is looked up in LD_LIBRARY_PATH, which does not.
        const std::filesystem::path stand_in = CLOSE_WINDOW_STAND_IN_PATH;
        launch.environment = {"LD_PRELOAD=" + stand_in.filename().string(),
                              "LD_LIBRARY_PATH=" + stand_in.parent_path().string()};

        const Outcome outcome = run(launch);

        expect_ended_cleanly(outcome, 1);
        EXPECT_NE(outcome.err.find("\nFATAL: CloseWindow stand-in: cannot go on\n"), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("\nWARNING: CloseWindow stand-in: " + std::string(LONG_LOG_LINE_SIZE, 'x') + "\n"),
                  std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.out, fatal.delivered) << expected_from;
        EXPECT_EQ(program_reports(outcome.err), fatal.reports);
    }
}

}  // namespace
}  // namespace gametest
