// What a web page does in place of platform_linux.cpp and platform_windows.cpp.

#include "platform.hpp"

namespace platform {

// The browser's WebGL says nothing of a driver that did not load.
bool opengl_driver_missing() { return false; }

}  // namespace platform
