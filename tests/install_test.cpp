// The installed program runs from wherever its tree is moved, with the
// raylib shipped beside it, and the tree puts it in a desktop's menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/process.hpp"
#include "support/program_checks.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;

TEST(Install, MovedTreeRunsWithItsOwnRaylib) {
    const TempDirectory scratch;
    const fs::path staged = scratch.path() / "staged";
    const fs::path moved = scratch.path() / "elsewhere" / "tree";
    const fs::path program = moved / "bin" / fs::path(GAME_PATH).filename();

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
    Launch moved_program = game_launch(server.display());
    moved_program.command.back() = program.string();
    const Outcome outcome = run(moved_program);

    expect_ended_cleanly(outcome, 0);
    EXPECT_EQ(program_reports(outcome.err), "");
}

// The build's install, as cmake --install makes it, into the folder.
void install_into(const fs::path& prefix) {
    Launch install;
    install.command = {CMAKE_PATH, "--install", BUILD_DIR, "--prefix", prefix.string()};
    install.own_bound = tool_bound;
    const Outcome installed = run(install);
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
}

// The game's own notice, each library's in third_party/, and raylib's
// wherever the tree ships a raylib built here; an installed raylib's notice
// is its package's.
TEST(Install, TreeCarriesTheNoticesOfWhatItHolds) {
    const TempDirectory scratch;
    ASSERT_NO_FATAL_FAILURE(install_into(scratch.path()));

    const fs::path licenses = scratch.path() / "licenses";
    EXPECT_TRUE(fs::is_regular_file(licenses / (fs::path(GAME_PATH).filename().string() + ".txt")))
        << "no notice of the game's own";
    std::error_code none;
    for (const auto& library : fs::directory_iterator(fs::path(PROJECT_SOURCE_DIR) / "third_party", none)) {
        const std::string name = library.path().filename().string();
        EXPECT_TRUE(!library.is_directory() || fs::is_regular_file(licenses / (name + ".txt")))
            << "third_party/" << name << " ships without its notice";
    }
    bool ships_raylib = false;
    for (const auto& entry : fs::directory_iterator(scratch.path() / "lib", none)) {
        ships_raylib = ships_raylib || entry.path().filename().string().rfind("libraylib", 0) == 0;
    }
    const bool built_here = fs::exists(fs::path(BUILD_DIR) / "_deps" / "raylib" / "install", none);
    if (ships_raylib && built_here) {
        EXPECT_TRUE(fs::is_regular_file(licenses / "raylib.txt")) << "raylib ships without its notice";
    }
}

// The menu entry starts the tree's program and shows the game's icon, once the
// tree is where a desktop looks for them (~/.local or /usr/local).
TEST(Install, TreePutsTheGameInADesktopsMenu) {
    const TempDirectory scratch;
    ASSERT_NO_FATAL_FAILURE(install_into(scratch.path()));

    const std::string name = fs::path(GAME_PATH).filename().string();
    const std::string entry = read_file((scratch.path() / "share" / "applications" / (name + ".desktop")).string());
    ASSERT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0U) << "no menu entry:\n" << entry;
    std::map<std::string, std::string> keys;
    for (const std::string& line : lines_of(entry)) {
        if (const auto at = line.find('='); at != std::string::npos) {
            keys[line.substr(0, at)] = line.substr(at + 1);
        }
    }
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], name);
    EXPECT_TRUE(fs::is_regular_file(scratch.path() / "bin" / keys["Exec"])) << "Exec=" << keys["Exec"];
    bool icon_found = false;
    std::error_code none;
    for (const auto& size : fs::directory_iterator(scratch.path() / "share" / "icons" / "hicolor", none)) {
        const fs::path icon = size.path() / "apps" / (keys["Icon"] + ".png");
        icon_found = icon_found || read_file(icon.string()) == read_file(GAME_ICON_PATH);
    }
    EXPECT_TRUE(icon_found) << "no icon named Icon=" << keys["Icon"] << " that is the game's, " GAME_ICON_PATH;
}

}  // namespace
}  // namespace gametest
