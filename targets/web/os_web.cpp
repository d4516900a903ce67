// What a web page does in place of os_linux.cpp and os_windows.cpp.

#include <emscripten/emscripten.h>

#include "os.hpp"

namespace os {

// The browser's WebGL says nothing of a driver that did not load.
bool opengl_driver_missing() { return false; }

// A browser tab cannot be blocked, and raylib's WindowShouldClose there needs
// an asynchronous build that Debian's Emscripten cannot make with the page's
// exceptions: the browser calls the frame once a display refresh instead,
// and the frame is the page's for as long as it is open, never deleted.
void run_frames(Frames frames) { emscripten_set_main_loop_arg(frames.call, frames.frame, 0, 1); }

}  // namespace os
