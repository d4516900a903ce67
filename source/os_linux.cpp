// The Linux forms of os.hpp's functions that the web does without.

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

// No <fstream> or <string>: their parsing was most of this file's compile,
// which a first build waits for once raylib is built.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os.hpp"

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
    std::array<char, PATH_MAX> directory{};
    const ssize_t length = readlink("/proc/self/exe", directory.data(), directory.size());
    // A path that fills the buffer may have been cut short.
    if (length <= 0 || static_cast<std::size_t>(length) >= directory.size()) {
        return false;
    }
    // The directory, up to its last slash, which it keeps.
    char* const last_slash = std::strrchr(directory.data(), '/');
    *(last_slash == nullptr ? directory.data() : last_slash + 1) = '\0';
    // Room for the directory and the folder's name.
    std::array<char, std::size_t{2} * PATH_MAX> resources_path{};
    std::snprintf(resources_path.data(), resources_path.size(), "%sresources", directory.data());
    struct stat resources{};
    // One that cannot be entered leaves the program where it was started.
    return stat(resources_path.data(), &resources) == 0 && S_ISDIR(resources.st_mode) && chdir(directory.data()) == 0;
}

[[maybe_unused]] const bool in_program_directory = use_resources_beside_program();

}  // namespace

namespace os {

bool opengl_driver_missing() {
    std::FILE* const maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) {
        return false;
    }
    bool mesa = false;
    bool driver = false;
    char* line = nullptr;
    std::size_t size = 0;
    while (!driver && getline(&line, &size, maps) != -1) {
        // Mesa's drivers: NAME_dri.so, or from Mesa 24.2 on libgallium-VERSION.so behind them.
        driver = std::strstr(line, "_dri.so") != nullptr || std::strstr(line, "/libgallium") != nullptr;
        mesa = mesa || std::strstr(line, "/libGLX_mesa.so") != nullptr;
    }
    std::free(line);
    std::fclose(maps);
    return mesa && !driver;
}

}  // namespace os
