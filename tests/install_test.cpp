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

}  // namespace
}  // namespace apptest
