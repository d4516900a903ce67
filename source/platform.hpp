// The few functions that differ between POSIX systems and Windows: the
// standard streams, the gamepad library, the program's own directory, and
// the signals that ask a frame loop to close. Their bodies are in
// platform_posix.cpp (Linux and the web), platform_windows.cpp,
// platform_desktop.cpp (Linux and Windows) and platform_web.cpp, which each
// target's cmake/platforms module adds to the program. This header includes
// no system header of its own: Windows' headers define macros such as near,
// far, min, max and DrawText, which break raylib's headers in a game's files.
#pragma once

#include <cstdio>
#include <filesystem>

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

void lock_stream(std::FILE* stream);
void unlock_stream(std::FILE* stream);

// Windows: GLFW frees XInput as the window closes. Once a frame has polled
// the gamepads, wine's XInput runs a thread of its own in the library, which
// may still be running as the library is unmapped, and faults ("Unhandled
// page fault"). A reference of the program's own keeps it mapped to the end.
// Nothing to keep elsewhere.
void keep_gamepad_library();

// The running program's file; empty when it cannot be told.
std::filesystem::path program_file();

// A game's assets are in resources/ beside the program, installed or not, so
// that a path such as "resources/name.png" finds them from wherever the
// program was started: the program works in its own directory when it has
// one. Without one nothing changes. A web page's assets are preloaded into
// its own file system, in its working directory already.
void use_resources_beside_program();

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
