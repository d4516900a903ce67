// The few functions that differ between the systems the targets run on: the
// standard streams, the frame loop's driver, the requests to close, and a
// driver that did not load. The program's own directory is taken before
// main, whichever main the game has, and so is what a system must hold from
// the start, such as Windows' gamepad library.
// Their bodies are in source/os_*.cpp (posix: every POSIX system;
// linux: Linux's own; desktop: a frame loop that blocks the main thread) and
// in a target's own folder, which each target's module (targets/NAME/
// target.cmake) adds to the program. This header includes no system header
// of its own: a system's headers may define macros, such as Windows' near,
// far, min, max and DrawText, which break raylib's headers in a game's files.
#pragma once

#include <cstdio>

namespace os {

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

// A frame loop's frame, which the loop owns: it calls the frame once a
// frame, and deletes it once the loop is over.
struct Frames {
    void (*call)(void* frame);
    void (*destroy)(void* frame);
    void* frame;
};

// Runs a frame loop (frame_loop.hpp): until the window or the program is
// asked to close, and returns; or, in a page, whose frames the browser
// drives, for as long as the page is open, and never returns.
void run_frames(Frames frames);

}  // namespace os
