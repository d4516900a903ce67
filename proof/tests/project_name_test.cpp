// A game's name that the build cannot take stops the configure at once,
// saying why and what a good name looks like; any other name goes on.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/named_row.hpp"
#include "support/process.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;

struct Name : NamedRow<Name> {
    const char* project;  // what stands in project( ... ) of the copy
    const char* reason;   // what the configure must say, or nullptr where the name is good
};

class GameName : public testing::TestWithParam<Name> {};

// The project's build files with the name replaced, configured up to the raylib it is given, which is none.
TEST_P(GameName, IsCheckedBeforeAnythingIsBuilt) {
    const Name& name = GetParam();
    const TempDirectory scratch;
    const fs::path source = scratch.path() / "game";
    fs::create_directories(source);
    // The build's modules, the scripts they run (the cache folder's rule), and this machine's target.
    for (const char* part : {"cmake", "scripts", "targets/linux"}) {
        fs::create_directories((source / part).parent_path());
        fs::copy(fs::path(PROJECT_SOURCE_DIR) / part, source / part, fs::copy_options::recursive);
    }
    std::ostringstream top;
    top << std::ifstream(fs::path(PROJECT_SOURCE_DIR) / "CMakeLists.txt").rdbuf();
    // Whatever the game is called now.
    const std::regex name_line(R"(\nproject\([^\s)]+\n)");
    ASSERT_TRUE(std::regex_search(top.str(), name_line)) << "CMakeLists.txt has no project(NAME line";
    const std::string renamed =
        std::regex_replace(top.str(), name_line, "\nproject(" + std::string(name.project) + "\n");
    std::ofstream(source / "CMakeLists.txt") << renamed;

    Launch configure;
    configure.command = {CMAKE_PATH,
                         "-G",
                         CMAKE_GENERATOR_NAME,
                         "-S",
                         source.string(),
                         "-B",
                         (scratch.path() / "build").string(),
                         "-DBUILD_TESTING=OFF",
                         "-DRAYLIB_SOURCE_DIR=" + (scratch.path() / "no-raylib").string()};
    configure.own_bound = tool_bound;
    const Outcome outcome = run(configure);

    EXPECT_NE(outcome.exit_code, 0);
    // CMake wraps long messages; they are read with the line breaks taken out.
    const std::string said = std::regex_replace(outcome.err, std::regex(R"(\n\s*)"), " ");
    if (name.reason == nullptr) {
        EXPECT_NE(said.find("RAYLIB_SOURCE_DIR is"), std::string::npos) << "the name stopped it:\n" << outcome.err;
        return;
    }
    EXPECT_NE(said.find(name.reason), std::string::npos) << outcome.err;
    EXPECT_NE(
        said.find(
            "Rename it there: a game's name is made of letters, digits and the characters _.+- (for example my_game"),
        std::string::npos)
        << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Names, GameName,
    testing::Values(
        Name{{"Dashed"}, "my-game", nullptr}, Name{{"Digits"}, "2048", nullptr},
        Name{{"CTestsOwn"}, "test", "\"test\", in project() in CMakeLists.txt, cannot be used: CMake and CTest"},
        // CMake keeps it from 3.31 on, where a target of that name stops the configure.
        Name{{"CMakesCodegen"},
             "codegen",
             "\"codegen\", in project() in CMakeLists.txt, cannot be used: CMake and CTest"},
        Name{{"WithASpace"},
             "\"my game\"",
             "\"my game\", in project() in CMakeLists.txt, cannot be used: it has a character"},
        Name{{"ATestProgramsName"}, "game_tests", "this build names a target or file of its own"},
        Name{{"TheProgramsLink"}, "program", "this build names a target or file of its own"},
        Name{{"AWindowsDevice"}, "Con", "Windows keeps it for a device"}),
    testing::PrintToStringParamName());

}  // namespace
}  // namespace gametest
