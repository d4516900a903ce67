// The program runs on the raylib this build chose, a raylib built here uses
// the GLFW the configure said it would, and a raylib tree that cannot give a
// shared library stops the configure with the reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>

#include "support/named_row.hpp"
#include "support/process.hpp"
#include "support/x_server.hpp"

namespace apptest {
namespace {

TEST(Raylib, ProgramRunsOnTheVersionTheBuildChose) {
    const XServer server;
    const Launch launch = app_launch(server.display());

    const Outcome outcome = run(launch);

    std::smatch match;
    ASSERT_TRUE(std::regex_search(outcome.err, match, std::regex(R"(INFO: Initializing raylib ([0-9.]+))")))
        << outcome.err;
    // The build knows MAJOR.MINOR or MAJOR.MINOR.PATCH; raylib says MAJOR.MINOR.
    const std::string built = RAYLIB_BUILD_VERSION;
    const std::string running = match[1];
    EXPECT_EQ(built.substr(0, running.size()), running) << "built against " << built;
}

TEST(Raylib, BuiltHereWithTheGlfwTheConfigureNamed) {
    const std::string named = RAYLIB_GLFW;
    if (named.empty()) {
        GTEST_SKIP() << "raylib was not built here";
    }
    const std::string configure = read_file(RAYLIB_CONFIGURE_LOG);
    ASSERT_FALSE(configure.empty()) << "no configure log of raylib at " RAYLIB_CONFIGURE_LOG;

    // raylib's own configure says which GLFW it takes, in these words from 3.5 to 6.0.
    const bool bundled = named.rfind("raylib's bundled GLFW", 0) == 0;
    const char* raylib_says = bundled ? "Using raylib's GLFW" : "Using external GLFW";
    EXPECT_NE(configure.find(raylib_says), std::string::npos) << "the configure said " << named << "\n" << configure;
}

struct UnbuildableTree : NamedRow<UnbuildableTree> {
    const char* version_line;   // raylib.h's
    const char* build_options;  // CMakeOptions.txt
    const char* glfw_import;    // cmake/GlfwImport.cmake
    bool bundled_glfw;          // whether src/external/glfw is there
    const char* reason;         // what the configure must say
};

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class Unbuildable : public testing::TestWithParam<UnbuildableTree> {};

TEST_P(Unbuildable, TreeStopsTheConfigureSayingWhy) {
    const UnbuildableTree& tree = GetParam();
    const TempDirectory scratch;
    const std::filesystem::path source = scratch.path() / "raylib";
    write_file(source / "CMakeLists.txt", "cmake_minimum_required(VERSION 3.5)\nproject(raylib C)\n");
    write_file(source / "CMakeOptions.txt", tree.build_options);
    write_file(source / "cmake" / "GlfwImport.cmake", tree.glfw_import);
    write_file(source / "src" / "raylib.h", std::string(tree.version_line) + "\n");
    if (tree.bundled_glfw) {
        write_file(source / "src" / "external" / "glfw" / "include" / "GLFW" / "glfw3.h", "");
    }

    Launch configure;
    configure.command = {CMAKE_PATH,
                         "-G",
                         CMAKE_GENERATOR_NAME,
                         "-S",
                         PROJECT_SOURCE_DIR,
                         "-B",
                         (scratch.path() / "build").string(),
                         "-DBUILD_TESTING=OFF",
                         "-DRAYLIB_SOURCE_DIR=" + source.string()};
    const Outcome outcome = run(configure);

    EXPECT_NE(outcome.exit_code, 0) << "the configure went on";
    // CMake wraps long messages; the reason is read with the line breaks taken out.
    const std::string said = std::regex_replace(outcome.err, std::regex(R"(\n\s*)"), " ");
    EXPECT_TRUE(said.find(tree.reason) != std::string::npos) << "no \"" << tree.reason << "\" in:\n" << outcome.err;
}

constexpr const char* raylib_6_0 = "#define RAYLIB_VERSION  \"6.0\"";
constexpr const char* shared_switch = "option(BUILD_SHARED_LIBS \"Build raylib as a shared library\" OFF)\n";
constexpr const char* needs_glfw_3_4 = "find_package(glfw3 3.4 QUIET)\n";

INSTANTIATE_TEST_SUITE_P(
    Trees, Unbuildable,
    testing::Values(
        UnbuildableTree{{"NoSharedSwitch"}, raylib_6_0, "", needs_glfw_3_4, true, "has no BUILD_SHARED_LIBS option"},
        UnbuildableTree{{"NoGlfwNewEnough"},
                        raylib_6_0,
                        shared_switch,
                        "find_package(glfw3 99.0 QUIET)\n",
                        false,
                        "raylib 6.0 needs GLFW 99.0 or newer"},
        UnbuildableTree{{"NoVersion"},
                        "#define RAYLIB_VERSION_MAJOR 6",
                        shared_switch,
                        needs_glfw_3_4,
                        true,
                        "this project builds raylib 2.5 to 6.0"},
        UnbuildableTree{{"TooOld"},
                        "#define RAYLIB_VERSION  \"2.0\"",
                        "option(SHARED \"\" OFF)\n",
                        needs_glfw_3_4,
                        true,
                        "this project builds raylib 2.5 to 6.0"}),
    testing::PrintToStringParamName());

}  // namespace
}  // namespace apptest
