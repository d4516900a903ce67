// What the build ships follows resources/ exactly: an asset deleted or
// renamed there leaves the copy beside the program, an install made before
// and the web page's preloaded data at the next build. A small game of the
// project's build modules alone stands in for the program, in a folder whose
// name has what a path may hold: a space, a non-ASCII letter and an "@".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/named_row.hpp"
#include "support/process.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;

// Each case writes a throwaway CMake project into a scratch folder, builds it, changes its
// resources and builds again in the same tree, so whatever a build copies but never takes away
// shows up as a leftover. The parameterized cases compare whole listings of the source, build and
// install folders. The web case has no such folder to list, so it searches the packed output for
// the text of each asset.
constexpr const char* game_folder = "my game é @home";

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The files under a directory, by their paths relative to it.
std::set<std::string> files_under(const fs::path& directory) {
    std::set<std::string> files;
    // Iterating a missing directory throws, so one that is not there counts as empty. After
    // AllDeleted, a build that removes its resources folder and one that leaves it empty both
    // pass.
    if (fs::exists(directory)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
            // Folders are listed too, marked by a slash, so an empty one left behind is a
            // difference: levels/one.txt gives "levels/" and "levels/one.txt".
            files.insert(fs::relative(entry.path(), directory).string() + (entry.is_directory() ? "/" : ""));
        }
    }
    return files;
}

void run_cmake(const std::vector<std::string>& arguments) {
    Launch cmake;
    cmake.command = {CMAKE_PATH};
    cmake.command.insert(cmake.command.end(), arguments.begin(), arguments.end());
    cmake.own_bound = tool_bound;
    const Outcome outcome = run(cmake);
    // ASSERT_EQ returns from the function it stands in, so this one must return void; the calling
    // test records the failure but runs on to its next step.
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
}

struct Change : NamedRow<Change> {
    // A plain function pointer, so the lambdas given for it cannot capture; the folder to change
    // comes in as the argument.
    void (*apply)(const fs::path& resources);
};

class ShippedAssets : public testing::TestWithParam<Change> {};

TEST_P(ShippedAssets, FollowResourcesInTheBuildAndTheInstall) {
    const TempDirectory scratch;
    const fs::path game = scratch.path() / game_folder;
    const fs::path build = scratch.path() / "build";
    const fs::path installed = scratch.path() / "dist";
    // With NONE as its languages the project needs no compiler; the target exists only to have
    // resources shipped with it.
    write_file(game / "CMakeLists.txt",
               "cmake_minimum_required(VERSION 3.25)\nproject(game NONE)\n"
               "list(APPEND CMAKE_MODULE_PATH \"" PROJECT_SOURCE_DIR
               "/cmake\")\n"
               "include(Resources)\nadd_custom_target(game ALL)\nship_resources(game bin)\n");
    write_file(game / "resources" / "kept.png", "kept");
    write_file(game / "resources" / "gone.png", "gone");
    write_file(game / "resources" / "levels" / "one.txt", "one");
    run_cmake({"-G", CMAKE_GENERATOR_NAME, "-S", game.string(), "-B", build.string()});
    run_cmake({"--build", build.string()});
    run_cmake({"--install", build.string(), "--prefix", installed.string()});

    GetParam().apply(game / "resources");
    // Nothing configures again explicitly here, so the build command alone has to notice the
    // change.
    run_cmake({"--build", build.string()});
    // The prefix is that of the first install, where gone.png already lies.
    run_cmake({"--install", build.string(), "--prefix", installed.string()});

    // Listed after the change, so the expectation follows each case: Deleted leaves kept.png,
    // levels/ and levels/one.txt.
    const std::set<std::string> assets = files_under(game / "resources");
    EXPECT_EQ(files_under(build / "resources"), assets) << "in the build";
    EXPECT_EQ(files_under(installed / "bin" / "resources"), assets) << "in the install";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ShippedAssets,
    testing::Values(Change{{"Deleted"}, [](const fs::path& resources) { fs::remove(resources / "gone.png"); }},
                    Change{{"Renamed"},
                           [](const fs::path& resources) {
                               fs::rename(resources / "gone.png", resources / "new.png");
                               // Renaming the folder moves one.txt without touching the file
                               // itself.
                               fs::rename(resources / "levels", resources / "stages");
                           }},
                    Change{{"AllDeleted"}, [](const fs::path& resources) { fs::remove_all(resources); }}),
    testing::PrintToStringParamName());

// Emscripten packs the assets into game.data and lists them in game.js.
TEST(ShippedAssets, DeletedAssetLeavesThePagesData) {
    if (std::string(WEB_TOOLCHAIN_FILE).empty()) {
        GTEST_SKIP() << "no Emscripten to build a page with";
    }
    const TempDirectory scratch;
    const fs::path game = scratch.path() / game_folder;
    const fs::path build = scratch.path() / "build";
    write_file(game / "CMakeLists.txt",
               "cmake_minimum_required(VERSION 3.25)\nproject(game C)\n"
               "list(APPEND CMAKE_MODULE_PATH \"" PROJECT_SOURCE_DIR
               "/cmake\")\n"
               "include(\"" PROJECT_SOURCE_DIR
               "/targets/web/target.cmake\")\nadd_executable(game main.c)\nweb_page(game)\n");
    write_file(game / "main.c", "int main(void) { return 0; }\n");
    write_file(game / "resources" / "kept.txt", "kept asset");
    write_file(game / "resources" / "gone.txt", "asset deleted before the second build");
    run_cmake({"-G", CMAKE_GENERATOR_NAME, "-S", game.string(), "-B", build.string(),
               std::string("-DCMAKE_TOOLCHAIN_FILE=") + WEB_TOOLCHAIN_FILE});
    run_cmake({"--build", build.string()});
    // Without this, the later check for its absence would pass even if the asset had never been
    // packed.
    ASSERT_NE(read_file((build / "game.data").string()).find("asset deleted"), std::string::npos);

    fs::remove(game / "resources" / "gone.txt");
    run_cmake({"--build", build.string()});

    const std::string data = read_file((build / "game.data").string());
    // Guards the next check, which an empty data file would also pass.
    EXPECT_NE(data.find("kept asset"), std::string::npos) << data;
    EXPECT_EQ(data.find("asset deleted"), std::string::npos) << data;
    EXPECT_EQ(read_file((build / "game.js").string()).find("gone.txt"), std::string::npos);
}

}  // namespace
}  // namespace gametest
