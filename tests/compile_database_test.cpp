// What editors read after a configure: scripts/run.sh's first one keeps the
// tests in the compile database and out of the build, or says that it
// leaves them out, and a cross build never takes the compile_commands.json
// link, so the editor follows a target only when someone chooses it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// A copy of the project, so that the link a configure makes is the copy's own.
class CopiedProject : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(source_);
        for (const char* part : {"cmake", "source", "tests", "third_party"}) {
            fs::copy(fs::path(PROJECT_SOURCE_DIR) / part, source_ / part, fs::copy_options::recursive);
        }
        for (const char* file : {"CMakeLists.txt", "CMakePresets.json", "targets.txt"}) {
            fs::copy_file(fs::path(PROJECT_SOURCE_DIR) / file, source_ / file);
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
        launch.own_bound = tool_bound;
        return run(launch);
    }

    const TempDirectory scratch_;
    const fs::path source_ = scratch_.path() / "project";
    const fs::path build_ = scratch_.path() / "build";
};

const std::vector<std::string> run_sh_first = {"-DBUILD_TESTING=OFF", "-DTESTS_IN_COMPILE_DATABASE=ON"};

TEST_F(CopiedProject, RunShsFirstConfigureHoldsEveryTestInTheDatabaseAndBuildsNone) {
    const Outcome configured = configure(run_sh_first);
    ASSERT_EQ(configured.exit_code, 0) << configured.err;
    std::ostringstream database;
    database << std::ifstream(build_ / "compile_commands.json").rdbuf();
    for (const auto& entry : fs::recursive_directory_iterator(source_ / "tests")) {
        if (entry.path().extension() == ".cpp") {
            EXPECT_NE(database.str().find("\"file\": \"" + entry.path().string() + "\""), std::string::npos)
                << entry.path() << " is not in the compile database";
        }
    }

    Launch dry_run;
    dry_run.command = {CMAKE_PATH, "--build", build_.string(), "--", "-n"};
    dry_run.own_bound = tool_bound;
    const Outcome planned = run(dry_run);
    ASSERT_EQ(planned.exit_code, 0) << planned.err;
    EXPECT_EQ(planned.out.find("tests/"), std::string::npos) << "the default build builds tests:\n" << planned.out;
}

TEST_F(CopiedProject, RunShsFirstConfigureSaysWhatTheDatabaseLacksWithoutTheTestsPackages) {
    std::vector<std::string> options = run_sh_first;
    options.emplace_back("-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON");
    const Outcome configured = configure(options);

    EXPECT_EQ(configured.exit_code, 0) << configured.err;
    EXPECT_NE(configured.err.find("The compile database leaves out the tests"), std::string::npos) << configured.err;
    EXPECT_NE(configured.err.find("libgtest-dev"), std::string::npos) << configured.err;
}

// CMake takes a build with a system named as cross-compiled, whatever the compiler.
TEST_F(CopiedProject, ACrossBuildConfiguredFirstMakesNoLink) {
    const Outcome configured = configure({"-DCMAKE_SYSTEM_NAME=Linux", "-DBUILD_TESTING=OFF"});

    ASSERT_EQ(configured.exit_code, 0) << configured.err;
    EXPECT_FALSE(fs::is_symlink(source_ / "compile_commands.json"))
        << "linked to " << fs::read_symlink(source_ / "compile_commands.json");
}

}  // namespace
}  // namespace apptest
