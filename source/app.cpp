// Opens a window, tells the developer where to begin, and closes the window.
//
// This is the place to start. A game or tool keeps its window open with a
// frame loop just before CloseWindow() in main: include
// "frame_loop.hpp" and call run_frame_loop, as that file shows, which works
// the same on the desktop, under wine and in the browser.
//
// Under the private Xvfb of scripts/run.sh nobody sees the window, so such a
// loop runs until Ctrl+C. The tests close the window the way a window
// manager does. The cases of this placeholder's line, title and size are
// tests/placeholder*: delete them once the game is no longer the placeholder.

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform.hpp"
#include "raylib.h"

namespace {

constexpr int window_width = 600;
constexpr int window_height = 600;
constexpr const char* window_title = "He";
constexpr std::string_view console_line = "Edit source/app to start your project.";

// What GLFW said when the display could not give the OpenGL level raylib
// asked for (GLFW_VERSION_UNAVAILABLE), so that the report names it, and
// whether the driver was missing then, while its libraries are still loaded.
std::string opengl_level_unavailable;
bool opengl_driver_missing = false;

// The errno of a failed line feed. The sequence goes on past that failure,
// and the stream keeps only an error flag, so the end of the run needs it.
int line_feed_error = 0;

// Writes the line and its line feed as one unit.
void write_console_line() {
    if (platform::no_standard_output()) {
        return;
    }
    platform::lock_stream(stdout);
    if (std::fwrite(console_line.data(), 1, console_line.size(), stdout) != console_line.size()) {
        const int cause = errno;
        platform::unlock_stream(stdout);
        throw std::runtime_error(std::string("Enforcement failed (") + std::strerror(cause) + ")");
    }
    line_feed_error = std::fputc('\n', stdout) == EOF ? errno : 0;
    platform::unlock_stream(stdout);
}

// Flushes standard output once and returns the final exit status. A run
// succeeds only if the line reached standard output in full, so an error the
// stream recorded earlier counts here too, unless it was already reported.
int finish_standard_output(int status) {
    int cause = 0;
    if (std::fflush(stdout) != 0) {
        cause = errno;
    } else if (line_feed_error != 0) {
        cause = line_feed_error;
    } else if (status == EXIT_SUCCESS && std::ferror(stdout) != 0) {
        cause = EIO;
    } else {
        return status;
    }
    std::fprintf(stderr, "Failed to flush stdout: %s\n", std::strerror(cause));
    return EXIT_FAILURE;
}

// raylib's tag for a log level, as raylib writes it before the text.
const char* level_tag(int level) {
    switch (level) {
    case LOG_TRACE:
        return "TRACE: ";
    case LOG_DEBUG:
        return "DEBUG: ";
    case LOG_INFO:
        return "INFO: ";
    case LOG_WARNING:
        return "WARNING: ";
    case LOG_ERROR:
        return "ERROR: ";
    case LOG_FATAL:
        return "FATAL: ";
    default:
        return "";
    }
}

[[noreturn]] void end_without_window();

// raylib's log lines, with raylib's own text and tags, on standard error:
// standard output carries the program's line alone, so every failure to
// write it is the program's own and has its own cause. A fatal log ends the
// run as raylib would, after the end-of-run flush of the line.
void log_to_standard_error(int level, const char* text, va_list args) {
    va_list copy;
    va_copy(copy, args);
    std::string line(static_cast<std::size_t>(std::max(std::vsnprintf(nullptr, 0, text, copy), 0)), '\0');
    va_end(copy);
    std::vsnprintf(line.data(), line.size() + 1, text, args);
    constexpr std::string_view version_unavailable = "GLFW: Error: 65543 Description: ";
    const bool level_unavailable = line.rfind(version_unavailable, 0) == 0;
    if (level_unavailable) {
        opengl_level_unavailable = line.substr(version_unavailable.size());
        opengl_driver_missing = platform::opengl_driver_missing();
    }
    platform::lock_stream(stderr);
    std::fputs(level_tag(level), stderr);
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    platform::unlock_stream(stderr);
    if (level == LOG_FATAL) {
        std::exit(finish_standard_output(EXIT_FAILURE));
    }
    // The window will not open once GLFW cannot give the level, or raylib gives
    // up ("GLFW: Failed to initialize GLFW", "... Window"). raylib 5.5 goes on
    // then and crashes, in GLFW or at its first OpenGL call: the run ends here.
    if (level_unavailable || line.rfind("GLFW: Failed to initialize ", 0) == 0) {
        end_without_window();
    }
}

// Why the window did not open, as far as raylib's log tells. The build says
// which OpenGL level it built raylib for; an installed raylib's is its own.
std::string window_failure() {
    if (opengl_level_unavailable.empty()) {
        return "The window could not be opened; is a display available?";
    }
    // A display without its driver seems to offer no level at all.
    if (opengl_driver_missing) {
        return "The window could not be opened: the display's OpenGL driver did not load (GLFW: " +
               opengl_level_unavailable + "); its loader said why above";
    }
    // No variable: where the level is empty, tools take its initialiser for a redundant one.
    if (std::string_view(RAYLIB_OPENGL_VERSION).empty()) {
        return "The window could not be opened: raylib could not get the OpenGL level it was built for from the "
               "display; for a GPU with less, configure with -DRAYLIB_USE_INSTALLED=OFF and a lower "
               "-DRAYLIB_OPENGL_VERSION (" +
               std::string(RAYLIB_OPENGL_VERSIONS) + ")";
    }
    return "The window could not be opened: raylib could not get OpenGL " + std::string(RAYLIB_OPENGL_VERSION) +
           " from the display; for a GPU with less, configure with a lower -DRAYLIB_OPENGL_VERSION "
           "(" +
           std::string(RAYLIB_OPENGL_VERSIONS) + ")";
}

// Ends a run whose window did not open, as main does once InitWindow returns.
void end_without_window() {
    try {
        write_console_line();
        std::fprintf(stderr, "Error: %s\n", window_failure().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
    }
    std::exit(finish_standard_output(EXIT_FAILURE));
}

}  // namespace

int main() {
    int status = EXIT_SUCCESS;
    try {
        platform::hold_closed_standard_descriptors();
        platform::use_binary_standard_streams();
        SetTraceLogCallback(log_to_standard_error);
        InitWindow(window_width, window_height, window_title);
        write_console_line();
        // Closing a window that never opened crashes inside raylib.
        if (!IsWindowReady()) {
            throw std::runtime_error(window_failure());
        }
        CloseWindow();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        status = EXIT_FAILURE;
    } catch (...) {
        std::fputs("Error: unknown exception\n", stderr);
        status = EXIT_FAILURE;
    }
    return finish_standard_output(status);
}
