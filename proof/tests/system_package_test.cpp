// A library from the system's packages is found on this machine; a cross
// target's configure that cannot find it in its own root stops, naming the
// target, instead of CMake's page about package files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/named_row.hpp"
#include "support/process.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;

struct Lookup : NamedRow<Lookup> {
    bool installed;      // whether this machine has the package's CMake files
    bool cross;          // whether the build is for another system, with a root of its own
    const char* expect;  // what the configure must say as it stops, or nullptr where it goes on
};

class SystemPackage : public testing::TestWithParam<Lookup> {};

TEST_P(SystemPackage, IsFoundOnlyWhereTheTargetLooks) {
    const Lookup& lookup = GetParam();
    const TempDirectory scratch;
    const fs::path source = scratch.path() / "game";
    const fs::path prefix = scratch.path() / "usr";
    fs::create_directories(source);
    std::ofstream(source / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\n"
                                                "project(game NONE)\n"
                                                "list(APPEND CMAKE_MODULE_PATH \"" PROJECT_SOURCE_DIR
                                                "/cmake\")\n"
                                                "include(SystemPackages)\n"
                                                "find_system_package(tiny)\n";
    if (lookup.installed) {
        fs::create_directories(prefix / "share" / "cmake" / "tiny");
        std::ofstream(prefix / "share" / "cmake" / "tiny" / "tinyConfig.cmake") << "set(tiny_VERSION 1.0)\n";
    }
    // As the cross targets' toolchain files look: in their own root alone.
    const fs::path toolchain = scratch.path() / "toolchain.cmake";
    std::ofstream(toolchain) << "set(CMAKE_SYSTEM_NAME Windows)\n"
                                "set(GAME_TARGET windows)\n"
                                "set(CMAKE_FIND_ROOT_PATH \""
                             << (scratch.path() / "root").string()
                             << "\")\n"
                                "set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n";

    Launch configure;
    configure.command = {CMAKE_PATH,
                         "-G",
                         CMAKE_GENERATOR_NAME,
                         "-S",
                         source.string(),
                         "-B",
                         (scratch.path() / "build").string(),
                         "-DCMAKE_PREFIX_PATH=" + prefix.string()};
    if (lookup.cross) {
        configure.command.push_back("-DCMAKE_TOOLCHAIN_FILE=" + toolchain.string());
    }
    configure.own_bound = tool_bound;
    const Outcome outcome = run(configure);

    if (lookup.expect == nullptr) {
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        return;
    }
    EXPECT_NE(outcome.exit_code, 0);
    // CMake wraps long messages; they are read with the line breaks taken out.
    const std::string said = std::regex_replace(outcome.err, std::regex(R"(\n\s*)"), " ");
    EXPECT_NE(said.find(lookup.expect), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, SystemPackage,
    testing::Values(
        Lookup{{"InstalledHere"}, true, false, nullptr},
        Lookup{{"MissingHere"}, false, false, "Could not find a package configuration file provided by \"tiny\""},
        Lookup{{"InstalledHereOnlyForACrossTarget"},
               true,
               true,
               "tiny is not found for the windows target: a system package serves this machine alone; "
               "bring the library's sources into third_party/ (docs/first-edits.md)"}),
    testing::PrintToStringParamName());

}  // namespace
}  // namespace gametest
