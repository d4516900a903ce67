// Opens a window, tells the developer where to begin, and closes the window.
// This is the place to start: put your game loop between opening and closing.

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

// The errno of a failed line feed. The sequence goes on past that failure,
// and the stream keeps only an error flag, so the end of the run needs it.
int line_feed_error = 0;

// Writes the line and its line feed as one unit.
void write_console_line() {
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

// raylib's log lines, with raylib's own text and tags, on standard error:
// standard output carries the program's line alone, so every failure to
// write it is the program's own and has its own cause. A fatal log ends the
// run as raylib would, after the end-of-run flush of the line.
void log_to_standard_error(int level, const char* text, va_list args) {
    platform::lock_stream(stderr);
    std::fputs(level_tag(level), stderr);
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
    platform::unlock_stream(stderr);
    if (level == LOG_FATAL) {
        std::exit(finish_standard_output(EXIT_FAILURE));
    }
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
            throw std::runtime_error("The window could not be opened; is a display available?");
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
