// The installed program runs from wherever its tree is moved, with the
// raylib shipped beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "placeholder.hpp"
#include "support/process.hpp"
#include "support/x_server.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;

TEST(Install, MovedTreeRunsWithItsOwnRaylib) {
    const TempDirectory scratch;
    const fs::path staged = scratch.path() / "staged";
    const fs::path moved = scratch.path() / "elsewhere" / "tree";
    const fs::path program = moved / "bin" / fs::path(APP_PATH).filename();

    Launch install;
    install.command = {CMAKE_PATH, "--install", BUILD_DIR, "--prefix", staged.string()};
    const Outcome installed = run(install);
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    fs::create_directories(moved.parent_path());
    fs::rename(staged, moved);

    Launch readelf;
    readelf.command = {READELF_PATH, "--dynamic", program.string()};
    EXPECT_NE(run(readelf).out.find("[$ORIGIN/../lib]"), std::string::npos) << "no RPATH relative to the program";

    const XServer server;
    // The moved program in place of the built one, behind any launcher.
    Launch moved_program = app_launch(server.display());
    moved_program.command.back() = program.string();
    const Outcome outcome = run(moved_program);

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, placeholder::console_line + "\n");
}

// The game's own notice, and raylib's wherever the tree ships a raylib
// built here; an installed raylib's notice is its package's.
TEST(Install, TreeCarriesTheNoticesOfWhatItHolds) {
    const TempDirectory scratch;
    Launch install;
    install.command = {CMAKE_PATH, "--install", BUILD_DIR, "--prefix", scratch.path().string()};
    install.own_bound = tool_bound;
    const Outcome installed = run(install);
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;

    const fs::path licenses = scratch.path() / "licenses";
    EXPECT_TRUE(fs::is_regular_file(licenses / (fs::path(APP_PATH).filename().string() + ".txt")))
        << "no notice of the game's own";
    bool ships_raylib = false;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(scratch.path() / "lib", none)) {
        ships_raylib = ships_raylib || entry.path().filename().string().rfind("libraylib", 0) == 0;
    }
    const bool built_here = fs::exists(fs::path(BUILD_DIR) / "_deps" / "raylib" / "install", none);
    if (ships_raylib && built_here) {
        EXPECT_TRUE(fs::is_regular_file(licenses / "raylib.txt")) << "raylib ships without its notice";
    }
}

}  // namespace
}  // namespace apptest
