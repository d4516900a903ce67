// The Linux forms of platform.hpp's functions that the web does without.

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform.hpp"

namespace {

// A game's assets are in resources/ beside the program, installed or not, so
// that a path such as "resources/name.png" finds them from wherever the
// program was started: the program works in its own directory when it has
// one, from before main, so that a game with a main of its own, as raylib's
// games have, finds them too. Without one nothing changes. (A web page's
// assets are preloaded into its own file system, in its working directory
// already.) Plain system calls, not std::filesystem, which would add most of
// a megabyte to a static .exe.
bool use_resources_beside_program() {
    std::string directory(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", directory.data(), directory.size());
    // A path that fills the buffer may have been cut short.
    if (length <= 0 || static_cast<std::size_t>(length) >= directory.size()) {
        return false;
    }
    directory.resize(directory.rfind('/', static_cast<std::size_t>(length) - 1) + 1);
    struct stat resources{};
    // One that cannot be entered leaves the program where it was started.
    return stat((directory + "resources").c_str(), &resources) == 0 && S_ISDIR(resources.st_mode) &&
           chdir(directory.c_str()) == 0;
}

[[maybe_unused]] const bool in_program_directory = use_resources_beside_program();

}  // namespace

namespace platform {

bool opengl_driver_missing() {
    std::ifstream maps("/proc/self/maps");
    bool mesa = false;
    for (std::string line; std::getline(maps, line);) {
        // Mesa's drivers: NAME_dri.so, or from Mesa 24.2 on libgallium-VERSION.so behind them.
        if (line.find("_dri.so") != std::string::npos || line.find("/libgallium") != std::string::npos) {
            return false;
        }
        mesa = mesa || line.find("/libGLX_mesa.so") != std::string::npos;
    }
    return mesa;
}

}  // namespace platform
