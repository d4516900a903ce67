// Opens a window, tells the developer where to begin, and closes the window.
//
// This is the place to start. A game or tool keeps its window open with a
// frame loop just before CloseWindow() in main: include
// "frame_loop.hpp" and call run_frame_loop, as that file shows, which works
// the same on every target.
//
// Under the private Xvfb of scripts/run.sh nobody sees the window, so such a
// loop runs until Ctrl+C. The tests close the window the way a window
// manager does. The cases of this placeholder's line, title and size are
// tests/placeholder*: delete them once the game is no longer the placeholder.

// No <string>: parsing it took most of this file's compile, which every
// edit waits for; the reports are joined in fixed buffers instead.
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "os.hpp"
#include "raylib.h"

namespace {

constexpr int window_width = 600;
constexpr int window_height = 600;
constexpr const char* window_title = "He";
constexpr const char* console_line = "Edit source/app to start your project.";

// The start of a log line that the checks below read: GLFW's descriptions
// of its errors are at most 1024 bytes, so it holds the whole of one after
// its prefix.
constexpr std::size_t log_start_size = 64 + 1024;

// What GLFW said when the display could not give the OpenGL level raylib
// asked for (GLFW_VERSION_UNAVAILABLE), so that the report names it, and
// whether the driver was missing then, while its libraries are still loaded.
std::array<char, log_start_size> opengl_level_unavailable{};
bool opengl_driver_missing = false;

// A failure's report, its parts joined into the exception itself.
class Failure : public std::exception {
public:
    explicit Failure(const char* first, const char* second = "", const char* third = "", const char* fourth = "",
                     const char* fifth = "") noexcept {
        std::snprintf(text.data(), text.size(), "%s%s%s%s%s", first, second, third, fourth, fifth);
    }
    [[nodiscard]] const char* what() const noexcept override { return text.data(); }

private:
    // Room for the longest report, which holds a GLFW description.
    std::array<char, log_start_size + 512> text{};
};

bool starts_with(const char* text, const char* start) { return std::strncmp(text, start, std::strlen(start)) == 0; }

// The errno of a failed line feed. The sequence goes on past that failure,
// and the stream keeps only an error flag, so the end of the run needs it.
int line_feed_error = 0;

// Writes the line and its line feed as one unit.
void write_console_line() {
    if (os::no_standard_output()) {
        return;
    }
    const std::size_t size = std::strlen(console_line);
    os::lock_stream(stdout);
    if (std::fwrite(console_line, 1, size, stdout) != size) {
        const int cause = errno;
        os::unlock_stream(stdout);
        throw Failure("Enforcement failed (", std::strerror(cause), ")");
    }
    line_feed_error = std::fputc('\n', stdout) == EOF ? errno : 0;
    os::unlock_stream(stdout);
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
    constexpr const char* version_unavailable = "GLFW: Error: 65543 Description: ";
    std::array<char, log_start_size> start{};
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(start.data(), start.size(), text, copy);
    va_end(copy);
    const bool level_unavailable = starts_with(start.data(), version_unavailable);
    if (level_unavailable) {
        // What follows the prefix in an array of this size fits one of the same size.
        const char* description = start.data() + std::strlen(version_unavailable);
        std::memcpy(opengl_level_unavailable.data(), description, std::strlen(description) + 1);
        opengl_driver_missing = os::opengl_driver_missing();
    }
    os::lock_stream(stderr);
    std::fputs(level_tag(level), stderr);
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
    os::unlock_stream(stderr);
    if (level == LOG_FATAL) {
        std::exit(finish_standard_output(EXIT_FAILURE));
    }
    // The window will not open once GLFW cannot give the level, or raylib gives
    // up ("GLFW: Failed to initialize GLFW", "... Window"). raylib 5.5 goes on
    // then and crashes, in GLFW or at its first OpenGL call: the run ends here.
    if (level_unavailable || starts_with(start.data(), "GLFW: Failed to initialize ")) {
        end_without_window();
    }
}

// Why the window did not open, as far as raylib's log tells. The build says
// which OpenGL level it built raylib for; an installed raylib's is its own.
Failure window_failure() {
    if (opengl_level_unavailable[0] == '\0') {
        return Failure("The window could not be opened; is a display available?");
    }
    // A display without its driver seems to offer no level at all.
    if (opengl_driver_missing) {
        return Failure("The window could not be opened: the display's OpenGL driver did not load (GLFW: ",
                       opengl_level_unavailable.data(), "); its loader said why above");
    }
    // Each macro is a part of its own: cppcheck 2.17 takes a macro beside string literals for an unknown one.
    // An installed raylib's level is empty.
    if (std::strlen(RAYLIB_OPENGL_VERSION) == 0) {
        return Failure(
            "The window could not be opened: raylib could not get the OpenGL level it was built for from "
            "the display; for a GPU with less, configure with -DRAYLIB_USE_INSTALLED=OFF and a lower "
            "-DRAYLIB_OPENGL_VERSION (",
            RAYLIB_OPENGL_VERSIONS, ")");
    }
    return Failure("The window could not be opened: raylib could not get OpenGL ", RAYLIB_OPENGL_VERSION,
                   " from the display; for a GPU with less, configure with a lower -DRAYLIB_OPENGL_VERSION (",
                   RAYLIB_OPENGL_VERSIONS, ")");
}

// Ends a run whose window did not open, as main does once InitWindow returns.
void end_without_window() {
    try {
        write_console_line();
        std::fprintf(stderr, "Error: %s\n", window_failure().what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
    }
    std::exit(finish_standard_output(EXIT_FAILURE));
}

}  // namespace

int main() {
    int status = EXIT_SUCCESS;
    try {
        os::hold_closed_standard_descriptors();
        os::use_binary_standard_streams();
        SetTraceLogCallback(log_to_standard_error);
        InitWindow(window_width, window_height, window_title);
        write_console_line();
        // Closing a window that never opened crashes inside raylib.
        if (!IsWindowReady()) {
            throw window_failure();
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
