// What a web page does in place of the desktop's platform_desktop.cpp.

#include "platform.hpp"

namespace platform {

// The page's preloaded file system has resources/ in its working directory.
void use_resources_beside_program() {}

}  // namespace platform
