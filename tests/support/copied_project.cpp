/*
 * Copies parts of the project into a scratch folder, then runs CMake on that copy through run(). A
 * CMake that fails throws nothing here: its exit code and its output come back in the Outcome for
 * the test to judge.
 */
#include "copied_project.hpp"

namespace gametest {

std::vector<std::string> raylib_choice() {
    // The std::string in front makes each + a concatenation, as two string literals cannot be
    // added.
    return {std::string("-DRAYLIB_CACHE_DIR=") + RAYLIB_CACHE_DIR,
            std::string("-DRAYLIB_SOURCE_DIR=") + RAYLIB_SOURCE_DIR, std::string("-DRAYLIB_URL=") + RAYLIB_URL,
            std::string("-DRAYLIB_SHA256=") + RAYLIB_SHA256};
}

void CopiedProject::SetUp() {
    std::filesystem::create_directories(source_);
    for (const char* part : {"cmake", "source", "tests", "third_party"}) {
        std::filesystem::copy(std::filesystem::path(PROJECT_SOURCE_DIR) / part, source_ / part,
                              std::filesystem::copy_options::recursive);
    }
    for (const char* file : {"CMakeLists.txt", "CMakePresets.json", "targets.txt"}) {
        std::filesystem::copy_file(std::filesystem::path(PROJECT_SOURCE_DIR) / file, source_ / file);
    }
}

Outcome CopiedProject::configure(const std::vector<std::string>& options) const {
    Launch launch;
    launch.command = {CMAKE_PATH,       "-G", CMAKE_GENERATOR_NAME, "-S",
                      source_.string(), "-B", build_.string(),      "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"};
    // The test's options go last, so that one naming the same variable as raylib_choice() wins:
    // CMake keeps the later -D.
    for (const std::vector<std::string>& arguments : {raylib_choice(), options}) {
        launch.command.insert(launch.command.end(), arguments.begin(), arguments.end());
    }
    launch.own_bound = tool_bound;
    return run(launch);
}

Outcome CopiedProject::build() const {
    Launch launch;
    launch.command = {CMAKE_PATH, "--build", build_.string()};
    launch.own_bound = tool_bound;
    return run(launch);
}

}  // namespace gametest
