// The program runs on the raylib this build chose, and a raylib built here
// uses the GLFW the configure said it would.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/process.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

TEST(Raylib, ProgramRunsOnTheVersionTheBuildChose) {
    const XServer server;
    const Launch launch = game_launch(server.display());

    const Outcome outcome = run(launch);

    // raylib logs to standard output unless the game sends its log elsewhere.
    const std::string log = outcome.out + outcome.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, std::regex(R"(INFO: Initializing raylib ([0-9.]+))"))) << log;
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

}  // namespace
}  // namespace gametest
