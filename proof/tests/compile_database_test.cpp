// What editors read after a configure: scripts/run.sh's first one keeps the
// tests in the compile database and out of the build, or says that it
// leaves them out, and a cross build never takes the compile_commands.json
// link, so the editor follows a target only when someone chooses it. A
// preset's configure after run.sh's builds the tests again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "copied_project.hpp"
#include "support/process.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;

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

// `cmake --workflow --preset dev` after the quick start configures as below:
// the tests that run.sh left off are built again.
TEST_F(CopiedProject, APresetsConfigureAfterRunShsBuildsTheTestsAgain) {
    const auto configure_dev = [&](const std::vector<std::string>& options) {
        Launch launch;
        launch.command = {CMAKE_PATH, "-S", source_.string(), "--preset",
                          "dev",      "-B", build_.string(),  std::string("-DRAYLIB_CACHE_DIR=") + RAYLIB_CACHE_DIR};
        launch.command.insert(launch.command.end(), options.begin(), options.end());
        launch.own_bound = tool_bound;
        return run(launch);
    };
    const Outcome first = configure_dev(run_sh_first);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const Outcome again = configure_dev({});
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_NE(read_file(build_ / "CMakeCache.txt").find("\nBUILD_TESTING:BOOL=ON\n"), std::string::npos);
}

}  // namespace
}  // namespace gametest
