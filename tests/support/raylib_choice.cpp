/*
 * Turns the raylib settings compiled into the tests into CMake -D arguments, one string for each
 * setting.
 */
#include "raylib_choice.hpp"

namespace gametest {

std::vector<std::string> raylib_choice() {
    return {std::string("-DRAYLIB_CACHE_DIR=") + RAYLIB_CACHE_DIR,
            std::string("-DRAYLIB_SOURCE_DIR=") + RAYLIB_SOURCE_DIR, std::string("-DRAYLIB_URL=") + RAYLIB_URL,
            std::string("-DRAYLIB_SHA256=") + RAYLIB_SHA256};
}

}  // namespace gametest
