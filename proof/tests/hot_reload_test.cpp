// A game in the shape of source/reloadable.hpp, in a copy of the project
// built for real. The watch mode, driven as its user would drive it, on each
// target whose program reloads (this machine's, and Windows' under wine): an
// edit of the drawing is reloaded into the running game, whose frame count
// goes on; an edit of the state's members restarts it, as does a new build
// of the program itself; a broken build and code that does not load leave it
// running as it was; Ctrl-C ends it all. And without HOT_RELOAD, as in every
// build to ship, one program with the game linked in.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "copied_project.hpp"
#include "support/named_row.hpp"
#include "support/process.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;

// Drives run.sh --watch, which it starts in a group of its own, as a
// terminal would, and reports each step with the frame counts the game said
// before and after it. Each wait is bounded below the run's own bound, so
// that a step that never comes is named.
const char* const driver = R"sh(set -m
"$0" "$@" >"$OUT" 2>"$ERR" & watch=$!
# Waits for the file to say what matches more often than it has.
more() {
    for _ in $(seq 600); do (($(grep -c "$1" "$2") > $3)) && return; sleep 0.2; done
    echo "never saw $1 after the ${3}th"; kill -INT -- "-$watch"; wait "$watch"; exit 1
}
seen() { more "$1" "$2" 0; }
# The next frame count the game says from now on.
next_count() {
    local lines _; lines="$(grep -c '^frame ' "$OUT")"
    for _ in $(seq 600); do
        if (($(grep -c '^frame ' "$OUT") > lines)); then
            grep '^frame ' "$OUT" | sed -n "$((lines + 1))s/^frame \\([0-9]*\\):.*/\\1/p"
            return
        fi
        sleep 0.2
    done
    echo "no frame after the ${lines}th"
}
seen 'drew a circle' "$OUT"
before="$(next_count)"
sed -i 's/DrawCircle(100, 100, 50, RED)/DrawRectangle(50, 50, 100, 100, BLUE)/; s/drew a circle/drew a square/' "$GAME"
seen 'drew a square' "$OUT"
echo "drawing edited: $before, then $(grep -m 1 'drew a square' "$OUT" | sed 's/^frame \([0-9]*\):.*/\1/')"
before="$(next_count)"
sed -i 's/^    int frames = 0;$/    int frames = 0;\n    int lives = 3;/' "$GAME"
seen 'so the program starts again' "$ERR"
echo "members edited: $before, then $(next_count)"
# Each edit's backup is kept outside the watched tree, whose every change is a build.
for step in 'broken build:#error broken:the build failed' "unloadable code:$UNLOADABLE:did not load"; do
    IFS=: read -r name line said <<<"$step"
    cp "$GAME" "$OUT.game"
    before="$(next_count)"
    echo "$line" >>"$GAME"
    seen "$said" "$ERR"
    echo "$name: $before, then $(next_count)"
    reloads="$(grep -c 'its state kept' "$ERR")"
    cp "$OUT.game" "$GAME"
    more 'its state kept' "$ERR" "$reloads"
done
started="$(grep -c 'Initializing raylib' "$OUT")"
before="$(next_count)"
touch "$(dirname "$GAME")/reload_host.cpp"
more 'Initializing raylib' "$OUT" "$started"
echo "program rebuilt: $before, then $(next_count)"
kill -INT -- "-$watch"; wait "$watch"; echo "ended with $?"
)sh";

class HotReload : public CopiedProject {
protected:
    void SetUp() override {
        CopiedProject::SetUp();
        fs::copy(fs::path(PROJECT_SOURCE_DIR) / "scripts", source_ / "scripts", fs::copy_options::recursive);
        fs::copy_file(fs::path(PROJECT_SOURCE_DIR) / "proof" / "tests" / "reloading_game.cpp", game_);
        std::ostringstream lists;
        lists << std::ifstream(source_ / "CMakeLists.txt").rdbuf();
        const std::string made =
            std::regex_replace(lists.str(), std::regex("add_executable\\(\\$\\{PROJECT_NAME\\} [^)]*\\)"),
                               "add_reloadable_game(${PROJECT_NAME} source/game.cpp)");
        ASSERT_NE(made, lists.str()) << "CMakeLists.txt adds the program otherwise";
        std::ofstream(source_ / "CMakeLists.txt") << made;
    }

    const fs::path game_ = source_ / "source" / "game.cpp";
};

// A target whose program reloads, as run.sh --watch takes it, with a line
// that builds code its loader refuses, and what the program then says of it.
struct Reloading : NamedRow<Reloading> {
    const char* target;  // run.sh's argument, none for this machine's
    const char* code;    // the code's library, in the copy's build folder
    bool under_wine;     // which names a file by its path on its drive Z:, and whose prefix
                         // is the case's own, so that no other run's wine desktop is its
    const char* unloadable;
    const char* refusal;
};

class HotReloadOn : public HotReload, public testing::WithParamInterface<Reloading> {
protected:
    // Whether the packages of the target's row, which its setup installs, are all here.
    [[nodiscard]] bool set_up(const std::string& target) const {
        Launch launch;
        const char* const installed = R"sh(set -o pipefail; cd "$1" && source scripts/targets.sh &&
packages="$(target_field "$0" compiler; target_field "$0" packages)" &&
statuses="$(dpkg-query -W -f='${db:Status-Status}\n' $packages)" && ! grep -qvx installed <<<"$statuses")sh";
        launch.command = {"/bin/bash", "-c", installed, target, source_.string()};
        return run(launch).exit_code == 0;
    }
};

std::string as_the_program_names(const Reloading& row, const fs::path& path) {
    if (!row.under_wine) {
        return path.string();
    }
    std::string named = "Z:" + path.string();
    std::replace(named.begin(), named.end(), '/', '\\');
    return named;
}

TEST_P(HotReloadOn, RunShWatchReloadsTheCodeKeepingTheStateAndRestartsWhenTheStateChanges) {
    const Reloading& row = GetParam();
    if (!std::string(row.target).empty()) {
        if (!fs::exists(source_ / "targets" / row.target)) {
            GTEST_SKIP() << "the project has no " << row.target << " target";
        }
        if (!set_up(row.target)) {
            GTEST_SKIP() << "the " << row.target << " build's packages are not all here: scripts/setup.sh --"
                         << row.target << " installs them";
        }
    }
    const fs::path out = scratch_.path() / "out";
    const fs::path err = scratch_.path() / "err";
    Launch launch;
    launch.command = {"/bin/bash", "-c", driver, (source_ / "scripts" / "run.sh").string(), "--watch"};
    if (!std::string(row.target).empty()) {
        launch.command.emplace_back(row.target);
    }
    // The copy's builds are its own, whatever build the tests themselves run in.
    launch.environment = {"OUT=" + out.string(),
                          "ERR=" + err.string(),
                          "GAME=" + game_.string(),
                          std::string("UNLOADABLE=") + row.unloadable,
                          std::string("RAYLIB_CACHE_DIR=") + RAYLIB_CACHE_DIR,
                          "RAYLIB_STARTER_BUILD_SUFFIX=",
                          "RAYLIB_STARTER_LOCKED_BUILD="};
    if (row.under_wine) {
        launch.environment.push_back("RAYLIB_STARTER_WINE_PREFIX=" + (scratch_.path() / "wine").string());
    }
    // No request to close the game's window: the driver ends the watch itself.
    launch.signals = {SIGINT};
    launch.ready_file = (scratch_.path() / "never made").string();
    launch.own_bound = tool_bound;

    const Outcome outcome = run(launch);

    const std::string said = read_file(err.string());
    ASSERT_FALSE(outcome.timed_out) << outcome.stalled << "\n" << outcome.out << said;
    const std::regex report(
        "drawing edited: ([0-9]+), then ([0-9]+)\n"
        "members edited: ([0-9]+), then ([0-9]+)\n"
        "broken build: ([0-9]+), then ([0-9]+)\n"
        "unloadable code: ([0-9]+), then ([0-9]+)\n"
        "program rebuilt: ([0-9]+), then ([0-9]+)\n"
        "ended with 130\n");
    std::smatch counts;
    ASSERT_TRUE(std::regex_match(outcome.out, counts, report)) << outcome.out << said;
    const auto count = [&counts](std::size_t at) { return std::stol(counts[at]); };
    EXPECT_GT(count(2), count(1)) << "the count started again after the drawing's reload";
    EXPECT_LT(count(4), count(3)) << "the count went on through a change of the state's layout";
    EXPECT_GT(count(6), count(5)) << "a broken build stopped the game";
    EXPECT_GT(count(8), count(7)) << "code that did not load stopped the game";
    EXPECT_LT(count(10), count(9)) << "a new program was not started";
    EXPECT_NE(said.find("reload: the game's code was reloaded, its state kept\n"), std::string::npos) << said;
    EXPECT_NE(said.find("reload: the new code did not load, so the game goes on with the code it had: " +
                        as_the_program_names(row, source_ / "build" / row.code) + row.refusal),
              std::string::npos)
        << said;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, HotReloadOn,
    testing::Values(Reloading{{"ThisMachine"},
                              "",
                              "dev/app-code.so",
                              false,
                              R"(extern "C" void missing(); void use() { missing(); })",
                              ": undefined symbol: missing"},
                    // A DLL has every call bound at its link; one whose start fails is refused as it loads.
                    // Wine's words.
                    Reloading{{"Windows"},
                              "windows",
                              "windows-dev/app-code.dll",
                              true,
                              R"(extern "C" int __stdcall DllMain(void*, unsigned long, void*) { return 0; })",
                              ": DLL initialization failed. (error 1114)"}),
    testing::PrintToStringParamName());

TEST_F(HotReload, WithoutHotReloadTheGameIsLinkedIntoOneProgram) {
    const Outcome configured = configure({"-DBUILD_TESTING=OFF"});
    ASSERT_EQ(configured.exit_code, 0) << configured.err;
    const Outcome built = build();
    ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
    const XServer server;
    Launch launch;
    launch.command = {(build_ / "app").string()};
    launch.display = server.display();

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("frame 10: drew a circle\n"), std::string::npos) << outcome.out;
    EXPECT_FALSE(fs::exists(build_ / "app-code.so"));
    EXPECT_FALSE(fs::exists(build_ / "program-reloads"));
}

}  // namespace
}  // namespace gametest
