/*
 * Copies the parts of the project that a build needs into the fixture's scratch folder and runs
 * CMake on that copy. build() works in the folder that configure() fills, so a configure has to
 * succeed first.
 */
#include "copied_project.hpp"

#include "support/raylib_choice.hpp"

namespace gametest {

void CopiedProject::SetUp() {
    // The copies below do not make a missing parent folder.
    std::filesystem::create_directories(source_);
    for (const char* part : {"cmake", "source", "targets", "tests", "third_party"}) {
        std::filesystem::copy(std::filesystem::path(PROJECT_SOURCE_DIR) / part, source_ / part,
                              std::filesystem::copy_options::recursive);
    }
    for (const char* file : {"CMakeLists.txt", "CMakePresets.json"}) {
        std::filesystem::copy_file(std::filesystem::path(PROJECT_SOURCE_DIR) / file, source_ / file);
    }
}

Outcome CopiedProject::configure(const std::vector<std::string>& options) const {
    Launch launch;
    launch.command = {CMAKE_PATH,       "-G", CMAKE_GENERATOR_NAME, "-S",
                      source_.string(), "-B", build_.string(),      "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"};
    // The caller's options go last, since CMake keeps the last value when a -D is repeated.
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
