// A copy of the project to configure and build in a folder of its own, so
// that the compile_commands.json link a configure makes is the copy's own.
// Its tests define CMAKE_GENERATOR_NAME, PROJECT_SOURCE_DIR and RAYLIB_CACHE_DIR.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.hpp"

namespace apptest {

// Gives each test a fresh copy of the project in a temporary directory, and CMake runs on it that
// return their Outcome. SetUp() fills source_ before the test's body runs; configure() must then
// come before build(), since it is what makes build_. The directory goes with the fixture, so no
// test sees another's files.
class CopiedProject : public testing::Test {
protected:
    void SetUp() override {
        // copy() makes only the last folder of its target path, so source_ has to exist first.
        std::filesystem::create_directories(source_);
        for (const char* part : {"cmake", "source", "tests", "third_party"}) {
            std::filesystem::copy(std::filesystem::path(PROJECT_SOURCE_DIR) / part, source_ / part,
                                  std::filesystem::copy_options::recursive);
        }
        for (const char* file : {"CMakeLists.txt", "CMakePresets.json", "targets.txt"}) {
            std::filesystem::copy_file(std::filesystem::path(PROJECT_SOURCE_DIR) / file, source_ / file);
        }
    }

    [[nodiscard]] Outcome configure(const std::vector<std::string>& options) const {
        Launch launch;
        launch.command = {CMAKE_PATH,
                          "-G",
                          CMAKE_GENERATOR_NAME,
                          "-S",
                          source_.string(),
                          "-B",
                          build_.string(),
                          "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
                          std::string("-DRAYLIB_CACHE_DIR=") + RAYLIB_CACHE_DIR};
        launch.command.insert(launch.command.end(), options.begin(), options.end());
        // With a bound of its own, this run neither starts nor moves the deadline shared by runs
        // without one.
        launch.own_bound = tool_bound;
        return run(launch);
    }

    [[nodiscard]] Outcome build() const {
        Launch launch;
        launch.command = {CMAKE_PATH, "--build", build_.string()};
        launch.own_bound = tool_bound;
        return run(launch);
    }

    // Declared first, because source_ and build_ are initialised from it in the order of
    // declaration.
    const TempDirectory scratch_;
    const std::filesystem::path source_ = scratch_.path() / "project";
    const std::filesystem::path build_ = scratch_.path() / "build";
};

}  // namespace apptest
