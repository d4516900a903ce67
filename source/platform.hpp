// The few functions that differ between POSIX systems and Windows: the
// standard streams, the signals that ask a frame loop to close, and a driver
// that did not load. The program's own directory is taken before main,
// whichever main the game has (platform_linux.cpp, platform_windows.cpp), and
// so is, on Windows, the gamepad library.
// Their bodies are in platform_posix.cpp (Linux and the web),
// platform_linux.cpp, platform_windows.cpp and platform_web.cpp, which each
// target's cmake/platforms module adds to the program. This header includes
// no system header of its own: Windows' headers define macros such as near,
// far, min, max and DrawText, which break raylib's headers in a game's files.
#pragma once

#include <cstdio>

namespace platform {

// POSIX: a standard descriptor that is closed at start would be handed to
// the next file the process opens, which is raylib's display connection: our
// output would then be written into the display protocol. Each closed one is
// held with /dev/null opened read-only, so that writes to it still fail with
// EBADF. Windows: the C runtime keeps descriptors 0 to 2 for the standard
// streams even when the process was started without a handle for one (it
// marks it -2), so no file it opens can take a closed one's place, and
// writes to it fail; nothing to do.
void hold_closed_standard_descriptors();

// Windows' C runtime opens the standard streams in text mode, which writes
// every line feed as CR LF; lines must end in a line feed alone, as
// elsewhere. A stream without a handle has no descriptor, and nothing to
// switch. POSIX streams write bytes as they are.
void use_binary_standard_streams();

// Windows: a GUI program (WINDOWS_GUI) started as Explorer starts it has no
// standard output at all, and no one to read its line, which is then not
// written. A console program, or a GUI program whose output is redirected,
// has one. POSIX: there is always one, if perhaps closed, which is a failure.
bool no_standard_output();

void lock_stream(std::FILE* stream);
void unlock_stream(std::FILE* stream);

// Whether the OpenGL driver failed to load, as far as the process shows:
// Mesa's GLX library is loaded but none of its drivers is (its loader has
// said why on standard error). Then a display that seems to offer no OpenGL
// level has simply no driver. False where that cannot be told (Windows, the
// web, a driver that is not Mesa's).
bool opengl_driver_missing();

// While one lives, the first Ctrl+C or request to terminate (SIGINT or
// SIGTERM; on Windows, the console's Ctrl+C, Ctrl+Break or close) asks the
// frame loop to end, as the window's close button does, instead of ending
// the process, so that the window is closed and the output delivered. A
// second one ends the process at once, for a program that does not stop.
class CloseRequests {
public:
    CloseRequests();
    ~CloseRequests();
    CloseRequests(const CloseRequests&) = delete;
    CloseRequests& operator=(const CloseRequests&) = delete;
    CloseRequests(CloseRequests&&) = delete;
    CloseRequests& operator=(CloseRequests&&) = delete;

    [[nodiscard]] static bool made();
};

}  // namespace platform
