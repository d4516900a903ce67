// The scripts seen from outside, on a copy of them with stand-ins for the
// tools they call, so that nothing is installed or built: the stream their
// messages take, the test presets they accept, what setup tells a user who
// is not root, and what a release leaves in dist/ when it fails or is killed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ending_x_server.hpp"
#include "support/looping_game.hpp"
#include "support/named_row.hpp"
#include "support/process.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;

// What the stand-in program writes.
const std::string console_line = "a line of the stand-in program\n";

void write_file(const fs::path& path, const std::string& text, fs::perms permissions = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, permissions);
}

// What a run given TEMPORARY as its TMPDIR left behind: the files in it,
// and the processes still running with it in their environment, with their commands.
std::vector<std::string> left_behind(const fs::path& temporary) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temporary)) {
        left.push_back(entry.path().filename().string());
    }
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string environment = read_file((entry.path() / "environ").string());
        if (environment.find("TMPDIR=" + temporary.string() + '\0') != std::string::npos) {
            left.push_back("process " + entry.path().filename().string() + ": " +
                           read_file((entry.path() / "cmdline").string()));
        }
    }
    return left;
}

// A copy of the scripts, on a table of targets and presets of the tests' own
// (fixture/), with a PATH that holds only the few tools they need and
// stand-ins that note each call and chatter on standard output, as the real
// tools do.
class Scripts : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_);
        fs::create_directories(bin_);
        fs::copy(fs::path(SOURCE_DIR) / "scripts", root_ / "scripts");
        fs::copy_file(fs::path(FIXTURE_DIR) / "CMakePresets.json", root_ / "CMakePresets.json");
        fs::copy(fs::path(FIXTURE_DIR) / "targets", root_ / "targets", fs::copy_options::recursive);
        for (const char* tool : {"bash", "dirname", "sort",       "comm",   "sed",    "grep",    "find", "mkdir",
                                 "tail", "cat",     "apt-config", "mktemp", "seq",    "sleep",   "rm",   "readlink",
                                 "awk",  "flock",   "realpath",   "tr",     "setsid", "setpriv", "tee"}) {
            const std::string real = find_tool(tool);
            ASSERT_FALSE(real.empty()) << tool << " is not installed";
            fs::create_symlink(real, bin_ / tool);
        }
        const std::string note = "echo \"$(basename \"$0\") $*\" >>" + calls_.string() + "\n";
        fs::create_symlink(find_tool("basename"), bin_ / "basename");
        stand_in("cmake", note + "case \"$1\" in --list-presets*) exec " CMAKE_PATH " \"$@\" ;; esac\n" +
                              "echo \"cmake chatter\"\n");
        stand_in("ctest", note + "sleep \"${CTEST_SECONDS:-0}\"\necho \"ctest ended\" >>" + calls_.string() +
                              "\necho \"100% tests passed\"\n");
        // Every package is installed but those in MISSING. Asked about every
        // package, it gives PROVIDERS: lines of status, architecture and provided names.
        stand_in("dpkg-query", note +
                                   "for p in \"${@:3}\"; do [[ \" $MISSING \" == *\" $p \"* ]] || "
                                   "echo \"installed $p\"; done\n"
                                   "(($# == 2)) && [[ -n \"${PROVIDERS:-}\" ]] && printf '%s\\n' \"$PROVIDERS\"\n");
        // A system with the arm64 architecture added to apt, unless FOREIGN_ARCHITECTURES says otherwise.
        // Any other use of it, such as adding an architecture, shows on standard error and fails.
        stand_in("dpkg",
                 "case \"$1\" in --print-architecture) echo amd64 ;; --print-foreign-architectures) "
                 "for a in ${FOREIGN_ARCHITECTURES-arm64}; do echo \"$a\"; done ;; "
                 "*) echo \"dpkg $*\" >&2; exit 1 ;; esac\n");
        stand_in("apt-get",
                 note +
                     // A package that apt knows nothing of, as APT_UNKNOWN names it, fails every install.
                     "[[ \" $* \" == *\" install \"* && -n \"${APT_UNKNOWN:-}\" ]] && "
                     "{ echo \"E: Unable to locate package $APT_UNKNOWN\" >&2; exit 100; }\n"
                     "case \" $* \" in *\" --simulate \"*) printf 'Inst a (1 Debian:12 [amd64])\\n"
                     "Inst b [0.9] (1 Debian:12 [amd64])\\nInst c:arm64 (2 Debian:12 [arm64])\\n'; exit ;; esac\n"
                     // 40 MB to download, unless the archives are in apt's cache.
                     "case \" $* \" in *\" --print-uris \"*) [[ -n \"${CACHED:-}\" ]] || "
                     "echo \"'http://mirror/a.deb' a.deb 40000000 SHA256:0\"; exit ;; esac\n" +
                     lock_held_as_apt_says() +
                     // An update that takes a while, as APT_UPDATING says, and ends well on Ctrl-C, as apt may.
                     "[[ \"$1\" == update && -n \"${APT_UPDATING:-}\" ]] && "
                     "{ trap 'exit 0' INT; : >\"$APT_UPDATING\"; sleep 5 >/dev/null & wait; exit 0; }\n"
                     "echo \"Setting up a\"\n"
                     "[[ \" $* \" == *\" APT::Status-Fd=3 \"* ]] && "
                     "printf 'dlstatus:1:50:Retrieving\\npmstatus:a:100:Installing a\\n' >&3\n"
                     "[[ \" $* \" == *\" install \"* && -n \"${APT_FAILS:-}\" ]] && "
                     "{ echo \"E: Unable to locate package a\" >&2; exit 100; }\n"
                     "exit 0\n");
        // 40 MB unpacked for each package.
        stand_in("apt-cache",
                 note + "for p in \"${@:3}\"; do printf 'Package: %s\\nInstalled-Size: 40960\\n\\n' \"$p\"; done\n");
        // Like Xvfb, it reports its display and ends with status 0 when it is told to stop.
        stand_in("Xvfb", "trap 'kill $!; exit 0' TERM\necho 7 >&\"$2\"\nsleep 60 &\nwait\n");
        write_file(root_ / "build" / "dev" / "build.ninja", "");
        write_file(root_ / "build" / "dev" / "CMakeCache.txt", "");
        write_file(root_ / "build" / "dev" / "program",
                   "#!/usr/bin/env bash\nprintf '" + console_line.substr(0, console_line.size() - 1) +
                       "\\n'\necho 'INFO: raylib log' >&2\necho \"arguments: $*\" >&2\nsleep \"${APP_SECONDS:-0}\"\n",
                   fs::perms(0755));
        // An ordinary user must be able to read and run the copy.
        for (const fs::path& directory : {scratch_.path(), root_, bin_}) {
            fs::permissions(directory, fs::perms(0755));
        }
    }

    // Another apt run holds a lock, as APT_LOCK says: the lists' lock on
    // every update ("lists") or on the first one only ("lists-once"), or
    // dpkg's for good ("dpkg"). The lines are apt's own: update fails at
    // once, install waits the time it is given.
    [[nodiscard]] std::string lock_held_as_apt_says() const {
        const std::string held = "It is held by process 4242 (packagekitd)";
        return "case \"${APT_LOCK:-}:$1\" in\n"
               "lists:update | lists-once:update)\n"
               "    if [[ $APT_LOCK == lists || $(grep -c '^apt-get update' " +
               calls_.string() + ") == 1 ]]; then\n" + "        echo 'E: Could not get lock /var/lib/apt/lists/lock. " +
               held + "' >&2\n        exit 100\n    fi ;;\n" +
               "dpkg:install)\n"
               "    [[ \" $* \" == *' -o DPkg::Lock::Timeout='* ]] && "
               "echo 'Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. " +
               held + "...'\n" +
               "    echo 'E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another "
               "process using it?' >&2\n    exit 100 ;;\nesac\n";
    }

    // Links more real tools into the stand-ins' PATH.
    void add_tools(std::initializer_list<const char*> tools) {
        for (const char* tool : tools) {
            const std::string real = find_tool(tool);
            ASSERT_FALSE(real.empty()) << tool << " is not installed";
            fs::create_symlink(real, bin_ / tool);
        }
    }

    // The project's own tools of a target (targets/TARGET/PATH), copied into
    // the tree; false when the project has no such target.
    [[nodiscard]] bool target_tools(const std::string& target, const std::string& path) {
        const fs::path tools = fs::path(SOURCE_DIR) / "targets" / target / path;
        if (!fs::exists(tools)) {
            return false;
        }
        fs::copy(tools, root_ / "targets" / target / path, fs::copy_options::recursive);
        return true;
    }

    // A web-dev build with the project's page server, whose build has been
    // configured; false when the project has no web target.
    [[nodiscard]] bool web_dev_build() {
        if (!target_tools("web", "scripts")) {
            return false;
        }
        write_file(root_ / "build" / "web-dev" / "build.ninja", "");
        write_file(root_ / "build" / "web-dev" / "CMakeCache.txt", "");
        fs::create_symlink("app.html", root_ / "build" / "web-dev" / "program");
        return true;
    }

    void stand_in(const std::string& name, const std::string& body) {
        write_file(bin_ / name, "#!/usr/bin/env bash\n" + body, fs::perms(0755));
    }

    static std::string find_tool(const std::string& name) {
        for (const char* directory : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
            const fs::path path = fs::path(directory) / name;
            if (access(path.c_str(), X_OK) == 0) {
                return path.string();
            }
        }
        return "";
    }

    // Runs one of the copied scripts with the stand-ins' PATH, as an
    // ordinary user when as_user is set.
    [[nodiscard]] Outcome run_script(const std::vector<std::string>& arguments,
                                     std::vector<std::string> environment = {}, bool as_user = false) const {
        return run(script_launch(arguments, std::move(environment), as_user));
    }

    [[nodiscard]] Launch script_launch(const std::vector<std::string>& arguments, std::vector<std::string> environment,
                                       bool as_user = false) const {
        Launch launch;
        if (as_user && geteuid() == 0) {
            launch.command = {SETPRIV_PATH, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        }
        launch.command.push_back((root_ / arguments.front()).string());
        launch.command.insert(launch.command.end(), arguments.begin() + 1, arguments.end());
        environment.push_back("PATH=" + bin_.string());
        // The copy's builds are its own, whatever build the tests themselves run in.
        environment.insert(environment.begin(), {"RAYLIB_STARTER_BUILD_SUFFIX=", "RAYLIB_STARTER_LOCKED_BUILD="});
        launch.environment = std::move(environment);
        // A whole script, as slow as the build tools on a loaded machine.
        launch.own_bound = tool_bound;
        // The displays that the stand-ins name, the stand-in Xvfb's and the cases'
        // DISPLAY, may be real servers of other suites on the machine.
        launch.closes_windows = false;
        return launch;
    }

    [[nodiscard]] std::string calls() const { return read_file(calls_.string()); }
    [[nodiscard]] const fs::path& root() const { return root_; }
    [[nodiscard]] const fs::path& scratch() const { return scratch_.path(); }

private:
    TempDirectory scratch_;
    fs::path root_ = scratch_.path() / "tree";
    fs::path bin_ = scratch_.path() / "bin";
    fs::path calls_ = scratch_.path() / "calls.log";
};

// Presets of one kind, as cmake --list-presets gave them at configure.
std::vector<std::string> presets_of(const char* listed) {
    std::vector<std::string> presets;
    std::istringstream names(listed);
    for (std::string name; std::getline(names, name, ',');) {
        presets.push_back(name);
    }
    return presets;
}

std::vector<std::string> test_presets() { return presets_of(TEST_PRESETS); }

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The project's own targets: each one's fields, each field's values in order.
using Row = std::map<std::string, std::vector<std::string>>;
std::vector<std::pair<std::string, Row>> target_rows() {
    std::vector<std::pair<std::string, Row>> rows;
    for (const fs::directory_entry& target : fs::directory_iterator(fs::path(SOURCE_DIR) / "targets")) {
        if (!fs::exists(target.path() / "target.txt")) {
            continue;
        }
        Row& row = rows.emplace_back(target.path().filename().string(), Row{}).second;
        for (const std::string& line : lines_of(read_file((target.path() / "target.txt").string()))) {
            std::istringstream words(line);
            std::string field;
            if (!(words >> field) || field.front() == '#') {
                continue;
            }
            std::vector<std::string>& values = row[field];
            for (std::string value; words >> value;) {
                values.push_back(value);
            }
        }
    }
    return rows;
}

// In the project's own targets, each preset a row names is there, of the
// kind it is named as; each configure preset is one target's; and each
// target has a workflow.
TEST(Targets, RowsAndPresetsNameTheSamePresets) {
    const std::vector<std::string> configure = presets_of(PROJECT_CONFIGURE_PRESETS);
    const std::vector<std::string> test = presets_of(PROJECT_TEST_PRESETS);
    const std::vector<std::string> workflow = presets_of(PROJECT_WORKFLOW_PRESETS);
    std::map<std::string, std::string> owner;
    const auto rows = target_rows();
    ASSERT_FALSE(rows.empty());
    for (const auto& [target, row] : rows) {
        SCOPED_TRACE(target);
        const std::vector<std::string>& presets =
            row.count("presets") > 0 ? row.at("presets") : std::vector<std::string>{};
        ASSERT_FALSE(presets.empty()) << "a row names its presets";
        for (const std::string& preset : presets) {
            EXPECT_TRUE(contains(configure, preset)) << preset << " is no configure preset";
            EXPECT_TRUE(owner.emplace(preset, target).second) << preset << " is " << owner[preset] << "'s too";
        }
        for (const char* field : {"run", "debugger", "test", "ci"}) {
            if (row.count(field) > 0) {
                ASSERT_EQ(row.at(field).size(), 1U) << field;
                EXPECT_TRUE(contains(presets, row.at(field).front())) << field << " names another target's preset";
            }
        }
        // The release's name for the target, its preset and its artifact.
        if (row.count("release") > 0) {
            ASSERT_EQ(row.at("release").size(), 3U) << "release";
            EXPECT_TRUE(contains(presets, row.at("release")[1])) << "release names another target's preset";
        }
        const std::string everyday = row.count("test") > 0 ? row.at("test").front() : presets.front();
        if (row.count("test") > 0) {
            EXPECT_TRUE(contains(test, everyday)) << everyday << " is no test preset";
        }
        EXPECT_TRUE(contains(workflow, everyday)) << everyday << " has no workflow preset";
    }
    for (const std::string& preset : configure) {
        EXPECT_EQ(owner.count(preset), 1U) << preset << " is in no target's row";
    }
}

TEST(Presets, IncludeTheDefault) {
    const std::vector<std::string> presets = test_presets();
    EXPECT_NE(std::find(presets.begin(), presets.end(), "dev"), presets.end()) << TEST_PRESETS;
}

class TestPreset : public Scripts, public testing::WithParamInterface<std::string> {};

TEST_P(TestPreset, WorksWithTestShAndKeepsStandardOutputForThePrograms) {
    const Outcome outcome = run_script({"scripts/test.sh", GetParam()});

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("100% tests passed"), std::string::npos) << "ctest's summary is not shown";
    EXPECT_NE(calls().find("ctest --preset " + GetParam() + "\n"), std::string::npos) << calls();
}

INSTANTIATE_TEST_SUITE_P(Listed, TestPreset, testing::ValuesIn(test_presets()));

TEST_F(Scripts, AWrongTestPresetFailsBeforeAnyBuildNamingTheValidOnes) {
    for (const char* wrong : {"bench", "no-such-preset"}) {
        SCOPED_TRACE(wrong);
        const Outcome outcome = run_script({"scripts/test.sh", wrong});

        EXPECT_EQ(outcome.exit_code, 2);
        EXPECT_EQ(outcome.out, "");
        const std::regex report("test: there is no test preset named \"" + std::string(wrong) +
                                "\"; use one of: dev( [a-z0-9-]+)*\n");
        EXPECT_TRUE(std::regex_match(outcome.err, report)) << outcome.err;
        EXPECT_EQ(calls().find("--build"), std::string::npos) << calls();
        EXPECT_EQ(calls().find("dpkg-query"), std::string::npos) << "setup ran:\n" << calls();
    }
}

TEST_F(Scripts, RunShWritesOnlyTheProgramsOutputToStandardOutput) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
    };
    for (const Case& run_case : {Case{"with a display", {"DISPLAY=:1"}}, Case{"under the private Xvfb", {}}}) {
        SCOPED_TRACE(run_case.name);
        const Outcome outcome = run_script({"scripts/run.sh"}, run_case.environment);

        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, console_line);
        EXPECT_NE(outcome.err.find("INFO: raylib log\n"), std::string::npos) << outcome.err;
    }
}

// A program that keeps running under the invisible display is pointed out once.
TEST_F(Scripts, RunShSaysOnceThatAProgramIsStillRunningUnderThePrivateXvfb) {
    struct Case {
        const char* seconds;
        std::size_t notes;
    };
    for (const Case& run_case : {Case{"0", 0}, Case{"7", 1}}) {
        SCOPED_TRACE(run_case.seconds);
        const Outcome outcome = run_script({"scripts/run.sh"}, {std::string("APP_SECONDS=") + run_case.seconds});

        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        std::size_t notes = 0;
        for (const std::string& line : lines_of(outcome.err)) {
            notes += line == "run: the program is still running, under the invisible display; Ctrl+C stops it" ? 1 : 0;
        }
        EXPECT_EQ(notes, run_case.notes) << outcome.err;
        EXPECT_NE(outcome.err.find("private Xvfb; Ctrl+C stops it\n"), std::string::npos) << outcome.err;
    }
}

// The stand-ins show no windows, and the displays they name may be other
// suites' servers on the machine: a run of them, however long, asks the
// display it names nothing.
TEST_F(Scripts, ARunOfTheStandInsAsksTheDisplayItNamesNothing) {
    const EndingServer server;
    const auto past_close = std::chrono::duration_cast<std::chrono::seconds>(close_after) + std::chrono::seconds(1);

    const Outcome outcome = run_script(
        {"scripts/run.sh"}, {"DISPLAY=" + server.display(), "APP_SECONDS=" + std::to_string(past_close.count())});

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_FALSE(server.reached());
}

// The program's own arguments come after --; anything else is a mistake,
// refused before any setup or build rather than run as the Linux program.
TEST_F(Scripts, RunShPassesArgumentsAfterTheSeparatorAndRefusesAnythingElse) {
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        const char* report;  // a pattern for standard error
    };
    const std::string usage =
        "; use scripts/run.sh \\[--watch\\] \\[linux \\| ([a-z0-9-]+ \\| )*--valgrind \\| --gdb\\] "
        "\\[-- ARGUMENTS...\\], with the program's own arguments after --\n";
    const std::string refused = "run: unknown argument \"[^\"]+\"" + usage;
    const std::string two_targets = "run: one target at a time, so not \"--windows\" as well" + usage;
    const std::string watched_debugger =
        "run: --watch would restart the program under the debugger, so not \"--gdb\" with it" + usage;
    const std::string cannot_run =
        "run: the drm build cannot run on this machine \\(its row, targets/drm/target.txt, gives it no run preset\\); "
        "scripts/build.sh drm builds it\n";
    for (const Case& run_case :
         {Case{{"--", "-w", "an argument"}, 0, "(.*\n)*arguments: -w an argument\n(.*\n)*"},
          Case{{"linux", "--", "-w", "an argument"}, 0, "(.*\n)*arguments: -w an argument\n(.*\n)*"},
          Case{{"--linux", "--", "-w", "an argument"}, 0, "(.*\n)*arguments: -w an argument\n(.*\n)*"},
          Case{{"--wndows"}, 2, refused.c_str()}, Case{{"an-argument"}, 2, refused.c_str()},
          Case{{"--watch", "--wndows"}, 2, refused.c_str()}, Case{{"--web", "--windows"}, 2, two_targets.c_str()},
          Case{{"web", "--windows"}, 2, two_targets.c_str()}, Case{{"--valgrind", "--windows"}, 2, two_targets.c_str()},
          Case{{"drm"}, 2, cannot_run.c_str()}, Case{{"--watch", "--gdb"}, 2, watched_debugger.c_str()}}) {
        std::vector<std::string> command{"scripts/run.sh"};
        command.insert(command.end(), run_case.arguments.begin(), run_case.arguments.end());
        SCOPED_TRACE(command.back());
        fs::remove(scratch() / "calls.log");

        const Outcome outcome = run_script(command, {"DISPLAY=:1"});

        EXPECT_EQ(outcome.exit_code, run_case.exit_code) << outcome.err;
        EXPECT_TRUE(std::regex_match(outcome.err, std::regex(run_case.report))) << outcome.err;
        if (run_case.exit_code != 0) {
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(calls(), "") << "it went on to set up or build";
        }
    }
}

// The debugger gets the debug build, configured as run.sh configures its
// own, and the program's arguments; gdb, not run.sh, holds the terminal.
TEST_F(Scripts, RunShGdbBuildsTheDebugPresetAndStartsTheProgramInGdb) {
    stand_in("gdb", "echo \"gdb $*\" >>" + (scratch() / "calls.log").string() + "\n");
    write_file(root() / "build" / "debug" / "program", "", fs::perms(0755));

    const Outcome outcome = run_script({"scripts/run.sh", "--gdb", "--", "-w", "an argument"}, {"DISPLAY=:1"});

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_NE(calls().find("\ncmake --preset debug -DBUILD_TESTING=OFF -DTESTS_IN_COMPILE_DATABASE=ON\n"),
              std::string::npos)
        << calls();
    EXPECT_TRUE(std::regex_search(calls(), std::regex("(^|\n)dpkg-query .* gdb( .*)?\n"))) << "setup left out gdb\n"
                                                                                           << calls();
    const std::vector<std::string> calls_made = lines_of(calls());
    ASSERT_FALSE(calls_made.empty());
    EXPECT_EQ(calls_made.back(),
              "gdb --args " + fs::canonical(root() / "build" / "debug" / "program").string() + " -w an argument");
}

// The watch mode, driven as its user would: a save rebuilds and restarts the
// program (on the web, reloads the open page), a broken build shows the
// compiler's error and keeps what runs, and the end leaves no process and no
// file behind, whether by Ctrl-C to the terminal's whole group or by SIGTERM
// to run.sh alone.
TEST_F(Scripts, RunShWatchRestartsOnEachSaveKeepsWhatRunsThroughABrokenBuildAndEndsCleanly) {
    add_tools({"inotifywait", "chmod", "mv", "node"});
    // The build makes a program, or a page, that says which source it was
    // built from; the program runs until it is ended. A broken source fails
    // as a compiler would.
    stand_in("cmake", R"sh(case "$1" in --list-presets*) exec )sh" CMAKE_PATH R"sh( "$@" ;; esac
if grep -q broken source/app.cpp; then echo "source/app.cpp:1:1: error: it is broken"; exit 1; fi
if [[ "$3" == web-dev ]]; then printf 'version %s\n' "$(<source/app.cpp)" >build/web-dev/app.html; exit; fi
printf '#!/usr/bin/env bash\necho $$ >>"$PIDS"\ntrap "kill \\$!; echo ended by TERM >&2; exit 0" TERM\n' >build/dev/next
printf 'echo "version %s"\nsleep 60 &\nwait\n' "$(<source/app.cpp)" >>build/dev/next
chmod +x build/dev/next && mv -f build/dev/next build/dev/program
)sh");
    // For the web, a page stands in: it shows the page's first line when it
    // loads and each time the server tells it to reload.
    const std::string page = R"js(const http = require('http');
const show = () => http.get(process.argv[1] + '/app.html', (answer) => {
  let body = '';
  answer.on('data', (chunk) => { body += chunk; });
  answer.on('end', () => console.log(body.split('\n')[0]));
});
http.get(process.argv[1] + '/.reload', (events) => {
  show();
  events.on('data', (chunk) => { if (String(chunk).includes('data: reload')) show(); });
});)js";
    struct Target {
        std::vector<std::string> options;  // run.sh's
        const char* open;                  // what the driver does once the watch is on
        const char* kept;                  // how it tells that what ran before a broken build runs on
        long terms;                        // the programs ended by SIGTERM, as their close button would end them
    };
    struct Stop {
        const char* name;
        const char* stop;  // how the driver ends run.sh, which it started as $watch
        int exit_code;
    };
    std::vector<Target> targets{Target{{}, "", "kill -0 \"$(tail -n 1 \"$PIDS\")\"", 3}};
    if (web_dev_build()) {
        targets.push_back(Target{{"--web"},
                                 "seen 'serve: open' \"$ERR\"\n"
                                 "node -e \"$PAGE\" \"$(sed -n 's|^serve: open \\(http://[^/]*\\)/.*|\\1|p' "
                                 "\"$ERR\")\" >\"$OUT\" &\n"
                                 "page=$!\n",
                                 "kill -0 \"$page\"",
                                 0});
    }
    for (const Target& target : targets) {
        for (const Stop& stop : {Stop{"Ctrl-C", "kill -INT -- \"-$watch\"", 130},
                                 Stop{"SIGTERM to run.sh alone", "kill -TERM \"$watch\"", 143}}) {
            SCOPED_TRACE(std::string(target.options.empty() ? "desktop" : "web") + ", " + stop.name);
            const fs::path work = scratch() / "watch";
            const fs::path temporary = work / "tmp";
            fs::create_directories(temporary);
            write_file(root() / "source" / "app.cpp", "one");
            std::vector<std::string> command{"scripts/run.sh", "--watch"};
            command.insert(command.end(), target.options.begin(), target.options.end());
            Launch launch =
                script_launch(command, {"TMPDIR=" + temporary.string(), "PIDS=" + (work / "pids").string(),
                                        "APP=" + (root() / "source" / "app.cpp").string(), "PAGE=" + page,
                                        "OUT=" + (work / "out").string(), "ERR=" + (work / "err").string()});
            // A driver in front of run.sh, which it starts in a group of its own, as a terminal would.
            const std::string driver =
                std::string(
                    "set -m\n\"$0\" \"$@\" >\"$OUT\" 2>\"$ERR\" & watch=$!\n"
                    "seen() { for _ in $(seq 200); do grep -q \"$1\" \"$2\" && return; "
                    "sleep 0.05; done; echo \"never saw $1\"; }\n"
                    "seen 'Ctrl-C stops' \"$ERR\"\n") +
                target.open + "seen 'version one' \"$OUT\"\necho two >\"$APP\"\nseen 'version two' \"$OUT\"\n" +
                "echo broken >\"$APP\"\nseen 'error: it is broken' \"$ERR\"\n" + target.kept +
                " && echo 'what ran runs on'\necho three >\"$APP\"\nseen 'version three' \"$OUT\"\n" + stop.stop +
                "\nwait \"$watch\"; echo \"ended with $?\"\nwait";
            launch.command.insert(launch.command.begin(), {find_tool("bash"), "-c", driver});

            const Outcome outcome = run(launch);

            const std::string err = read_file((work / "err").string());
            EXPECT_EQ(outcome.out, "what ran runs on\nended with " + std::to_string(stop.exit_code) + "\n") << err;
            EXPECT_EQ(read_file((work / "out").string()), "version one\nversion two\nversion three\n") << err;
            EXPECT_NE(err.find("source/app.cpp:1:1: error: it is broken\n"), std::string::npos) << err;
            const std::vector<std::string> lines = lines_of(err);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "ended by TERM"), target.terms) << err;
            EXPECT_EQ(left_behind(temporary), std::vector<std::string>{});
            fs::remove_all(work);
        }
    }
}

// Every save is built, wherever and whenever it is made, and the watch ends
// running the last one's code. The build, when held, waits once it has read
// the sources until the driver has saved again; the watcher takes long to
// set its watches, as in a large tree, so that a watch without one at work
// while a build runs misses that save.
TEST_F(Scripts, RunShWatchBuildsEverySaveWhereverAndWheneverItIsMade) {
    add_tools({"chmod", "mv", "ln"});
    stand_in("inotifywait", "sleep 0.5\nexec " + find_tool("inotifywait") + " \"$@\"\n");
    // The program says what the sources held when the build read them.
    stand_in("cmake", R"sh(case "$1" in --list-presets*) exec )sh" CMAKE_PATH R"sh( "$@" ;; esac
words="$(echo $(cat source/app.cpp CMakeLists.txt $(find -L resources third_party -type f 2>/dev/null | sort)))"
if [[ -e "$HOLD" ]]; then
    : >"$HOLD.building"
    while [[ -e "$HOLD" ]]; do sleep 0.02; done
fi
printf '#!/usr/bin/env bash\necho "built from %s"\nexec sleep 60\n' "$words" >build/dev/next
chmod +x build/dev/next && mv -f build/dev/next build/dev/program
)sh");
    struct Save {
        const char* what;
        const char* save;    // the driver's
        const char* during;  // the driver's next save, while the build of this one runs, if any
        const char* built;   // the program's line once both are built
    };
    const std::vector<Save> saves{
        {"in place", "echo two >source/app.cpp", "", "built from two cmake"},
        {"by renaming a file over one at the top",
         "echo lists >CMakeLists.txt.new && mv CMakeLists.txt.new CMakeLists.txt", "", "built from two lists"},
        {"and another while its build runs", "echo three >source/app.cpp", "echo four >source/app.cpp",
         "built from four lists"},
        {"in a folder made since the watch started, and another while its build runs",
         "mkdir -p third_party/lib/include && echo lib >third_party/lib/include/lib.h", "echo five >source/app.cpp",
         "built from five lists lib"},
        {"in a folder made in that one since", "echo lib2 >third_party/lib/include/lib.h", "",
         "built from five lists lib2"},
        {"in a folder linked at the top since the watch started",
         "mkdir \"$LINKED\" && echo art >\"$LINKED/art.txt\" && ln -s \"$LINKED\" resources", "",
         "built from five lists art lib2"},
        {"in that linked folder", "echo art2 >\"$LINKED/art.txt\"", "", "built from five lists art2 lib2"}};
    write_file(root() / "source" / "app.cpp", "one");
    write_file(root() / "CMakeLists.txt", "cmake");
    const fs::path temporary = scratch() / "tmp";
    fs::create_directories(temporary);
    const fs::path out = scratch() / "out";
    const fs::path err = scratch() / "err";
    Launch launch =
        script_launch({"scripts/run.sh", "--watch"},
                      {"TMPDIR=" + temporary.string(), "OUT=" + out.string(), "ERR=" + err.string(),
                       "HOLD=" + (scratch() / "hold").string(), "LINKED=" + (scratch() / "linked").string()});
    std::string driver =
        "set -m\ncd \"$(dirname \"$0\")/..\"\n\"$0\" \"$@\" >\"$OUT\" 2>\"$ERR\" & watch=$!\n"
        "seen() { for _ in $(seq 200); do eval \"$1\" && return; sleep 0.05; done; echo \"never saw $2\"; }\n"
        "seen 'grep -q \"Ctrl-C stops\" \"$ERR\"' 'the watch start'\n";
    for (const Save& save : saves) {
        const std::string what = std::string("after a save ") + save.what;
        if (*save.during != '\0') {
            driver += std::string(": >\"$HOLD\"\n") + save.save + "\nseen '[[ -e \"$HOLD.building\" ]]' 'a build " +
                      what + "'\n" + save.during + "\nrm \"$HOLD.building\" \"$HOLD\"\n";
        } else {
            driver += std::string(save.save) + "\n";
        }
        driver +=
            std::string("seen 'grep -qx \"") + save.built + "\" \"$OUT\"' '\"" + save.built + "\" " + what + "'\n";
    }
    driver += "kill -INT -- \"-$watch\"\nwait \"$watch\"; echo \"ended with $?\"\nwait";
    launch.command.insert(launch.command.begin(), {find_tool("bash"), "-c", driver});

    const Outcome outcome = run(launch);

    const std::string said = read_file(err.string());
    EXPECT_EQ(outcome.out, "ended with 130\n") << said;
    const std::vector<std::string> lines = lines_of(read_file(out.string()));
    ASSERT_FALSE(lines.empty()) << said;
    EXPECT_EQ(lines.back(), saves.back().built) << said;
    EXPECT_EQ(left_behind(temporary), std::vector<std::string>{});
}

// A terminal's Ctrl-C reaches the whole of the watch, the game in it
// included, which takes it as a request to close: with a display or under
// the watch's private Xvfb, the game closes with its display still there,
// and the watch then ends with everything it started.
struct WatchedDisplay : NamedRow<WatchedDisplay> {
    bool given;  // the suite's own X server as DISPLAY, or none
};

class RunShWatchOfAGame : public Scripts, public testing::WithParamInterface<WatchedDisplay> {};

TEST_P(RunShWatchOfAGame, CtrlCClosesTheGameOnItsDisplayAndEndsEverything) {
    add_tools({"inotifywait"});
    fs::remove(scratch() / "bin" / "Xvfb");
    add_tools({"Xvfb"});
    fs::remove(root() / "build" / "dev" / "program");
    fs::create_symlink(LOOPING_GAME_PATH, root() / "build" / "dev" / "program");
    const fs::path temporary = scratch() / "tmp";
    fs::create_directories(temporary);
    const TempDirectory directory;
    const Launch game = looping_game_launch(LOOPING_GAME_PATH, directory, false);
    std::vector<std::string> command{"scripts/run.sh", "--watch", "--"};
    command.insert(command.end(), game.command.begin() + 1, game.command.end());
    std::optional<XServer> server;
    Launch launch = script_launch(command, {"TMPDIR=" + temporary.string()});
    if (GetParam().given) {
        launch.display = server.emplace().display();
    }
    launch.signals = {SIGINT};
    launch.ready_file = game.ready_file;

    const Outcome outcome = run(launch);

    EXPECT_FALSE(outcome.timed_out) << outcome.err;
    EXPECT_EQ(outcome.exit_code, 130) << outcome.err;
    EXPECT_EQ(outcome.out, looping_game_line + "\n") << outcome.err;
    // Xlib's last words when the server goes away under the game.
    EXPECT_FALSE(std::regex_search(outcome.err, std::regex("XIO: |X connection to"))) << outcome.err;
    EXPECT_EQ(left_behind(temporary), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Displays, RunShWatchOfAGame,
                         testing::Values(WatchedDisplay{{"WithADisplay"}, true},
                                         WatchedDisplay{{"UnderThePrivateXvfb"}, false}),
                         testing::PrintToStringParamName());

// A page server that ends ends the watch, with a word and a failure, rather
// than leaving it to rebuild for a page nobody can load.
TEST_F(Scripts, RunShWatchForTheWebStopsWhenItsPageServerEnds) {
    add_tools({"inotifywait", "node"});
    if (!web_dev_build()) {
        GTEST_SKIP() << "the project has no web target";
    }
    write_file(root() / "source" / "app.cpp", "");
    write_file(root() / "targets" / "web" / "scripts" / "serve.js",
               "console.error('serve: cannot listen on 127.0.0.1'); process.exit(1);\n");
    const fs::path temporary = scratch() / "tmp";
    fs::create_directories(temporary);

    const Outcome outcome = run_script({"scripts/run.sh", "--watch", "--web"}, {"TMPDIR=" + temporary.string()});

    EXPECT_FALSE(outcome.timed_out) << outcome.err;
    EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("watch: the page server ended (what it said is above); stopping\n"), std::string::npos)
        << outcome.err;
    EXPECT_TRUE(fs::is_empty(temporary)) << "files were left in " << temporary;
}

// Started with sh, the scripts run themselves under bash.
TEST_F(Scripts, RunShStartedWithShRunsUnderBash) {
    Launch launch = script_launch({"scripts/run.sh"}, {"DISPLAY=:1"});
    launch.command.insert(launch.command.begin(), find_tool("sh"));

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, console_line);
}

// A build configured before the presets last changed is configured again, so
// that it takes their new settings, but keeps its tests out, as run.sh left
// it; one configured since is only built.
TEST_F(Scripts, BuildShConfiguresAgainABuildOlderThanThePresets) {
    struct Case {
        const char* name;
        const char* changed;  // the presets file changed since the build was configured; none when empty
    };
    for (const Case& build_case :
         {Case{"the project's presets changed since", "CMakePresets.json"},
          Case{"a target's presets changed since", "targets/web/presets.json"}, Case{"presets older", ""}}) {
        SCOPED_TRACE(build_case.name);
        write_file(root() / "build" / "dev" / "CMakeCache.txt", "BUILD_TESTING:BOOL=OFF\n");
        const auto now = fs::file_time_type::clock::now();
        fs::last_write_time(root() / "build" / "dev" / "CMakeCache.txt", now - std::chrono::hours(1));
        fs::last_write_time(root() / "CMakePresets.json", now - std::chrono::hours(24));
        for (const fs::directory_entry& target : fs::directory_iterator(root() / "targets")) {
            fs::last_write_time(target.path() / "presets.json", now - std::chrono::hours(24));
        }
        if (*build_case.changed != '\0') {
            fs::last_write_time(root() / build_case.changed, now);
        }
        fs::remove(scratch() / "calls.log");

        const Outcome outcome = run_script({"scripts/build.sh", "dev"});

        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(calls().find("cmake --preset dev -DBUILD_TESTING=OFF\n") != std::string::npos,
                  *build_case.changed != '\0')
            << calls();
    }
}

// A file dated ahead of the clock, as a tree unpacked on a machine whose
// clock is behind holds them, would look changed to every build: CMake would
// configure again and again, and ninja rebuild on every run. build.sh stops
// before any build tool, saying in one line which file and what to do.
TEST_F(Scripts, BuildShStopsAtAFileDatedAheadOfTheClockSayingWhichAndWhatToDo) {
    struct Case {
        std::vector<std::pair<const char*, std::chrono::seconds>> ahead;  // each file, and how far ahead
        std::string report;                                               // a pattern for standard error
    };
    const std::string date = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}";
    const std::string clock = "ahead of this machine's clock \\(" + date + "\\), so every build would find ";
    const std::vector<Case> cases{
        Case{{{"CMakePresets.json", std::chrono::hours(24)}},
             "build: CMakePresets.json is dated " + date + ", " + clock +
                 "it changed again; set the clock right, or date it now: touch CMakePresets.json\n"},
        Case{{{"source/app.cpp", std::chrono::minutes(1)}},
             "build: source/app.cpp is dated " + date + ", " + clock +
                 "it changed again; set the clock right, or date it now: touch source/app.cpp\n"},
        Case{{{"source/app.cpp", std::chrono::minutes(1)}, {"CMakePresets.json", std::chrono::hours(24)}},
             "build: 2 files of the project, such as (source/app.cpp|CMakePresets.json) \\(" + date +
                 "\\), are dated " + clock +
                 "them changed again; set the clock right, or date them now: find .+ -newermt now -exec touch "
                 "\\{\\} \\+\n"}};
    write_file(root() / "source" / "app.cpp", "");
    for (const Case& clock_case : cases) {
        SCOPED_TRACE(clock_case.report);
        fs::remove(scratch() / "calls.log");
        const auto now = fs::file_time_type::clock::now();
        for (const auto& [file, ahead] : clock_case.ahead) {
            fs::last_write_time(root() / file, now + ahead);
        }

        const Outcome outcome = run_script({"scripts/build.sh", "dev"});

        for (const auto& [file, ahead] : clock_case.ahead) {
            fs::last_write_time(root() / file, now);
        }
        EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
        EXPECT_TRUE(std::regex_match(outcome.err, std::regex(clock_case.report))) << outcome.err;
        EXPECT_EQ(calls(), "") << "a build tool ran";
    }
}

// A configure that fails shows its errors, and the log that build.sh then
// names holds them too, beside its status lines.
TEST_F(Scripts, BuildShNamesAConfigureLogThatHoldsTheConfiguresErrors) {
    const std::string error = "CMake Error at CMakeLists.txt:1 (message):\n  it failed\n";
    stand_in("cmake", "echo '-- Configuring incomplete, errors occurred!'\nprintf '" + error + "' >&2\nexit 1\n");
    fs::remove(root() / "build" / "dev" / "build.ninja");

    const Outcome outcome = run_script({"scripts/build.sh", "dev"});

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find(error), std::string::npos) << outcome.err;
    std::smatch named;
    ASSERT_TRUE(std::regex_search(outcome.err, named,
                                  std::regex("build: configuring dev failed; its full output is in (\\S+)\n")))
        << outcome.err;
    const std::string log = read_file((root() / named[1].str()).string());
    EXPECT_NE(log.find(error), std::string::npos) << named[1] << ":\n" << log;
    EXPECT_NE(log.find("-- Configuring incomplete, errors occurred!\n"), std::string::npos) << log;
}

TEST_F(Scripts, TestShRefusesAnUnknownOptionNamingThePresetsAndTargets) {
    const Outcome outcome = run_script({"scripts/test.sh", "--wndows"});

    EXPECT_EQ(outcome.exit_code, 2);
    const std::regex report(
        "test: unknown option --wndows; use scripts/test.sh \\[PRESET \\| TARGET\\] .* with PRESET one of: "
        "dev( [a-z0-9-]+)*, and TARGET one of: linux( [a-z0-9-]+)*\n");
    EXPECT_TRUE(std::regex_match(outcome.err, report)) << outcome.err;
    EXPECT_EQ(calls().find("dpkg-query"), std::string::npos) << "setup ran:\n" << calls();
}

// The word that picks a target for scripts/run.sh picks its suite here, in
// either form; a target with no suite on this machine is refused before any setup.
TEST_F(Scripts, TestShTakesATargetsNameAsRunShDoes) {
    struct Case {
        const char* argument;
        const char* preset;  // the test preset run, or none
    };
    for (const Case& name_case : {Case{"linux", "dev"}, Case{"--linux", "dev"}, Case{"windows", "windows"},
                                  Case{"--windows", "windows"}, Case{"--web", "web"}, Case{"drm", nullptr}}) {
        SCOPED_TRACE(name_case.argument);
        fs::remove(scratch() / "calls.log");

        const Outcome outcome = run_script({"scripts/test.sh", name_case.argument});

        EXPECT_EQ(outcome.out, "");
        if (name_case.preset != nullptr) {
            EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
            EXPECT_NE(calls().find(std::string("ctest --preset ") + name_case.preset + "\n"), std::string::npos)
                << calls();
        } else {
            EXPECT_EQ(outcome.exit_code, 2);
            EXPECT_EQ(outcome.err,
                      "test: the drm build has no suite on this machine (its row, targets/drm/target.txt, gives it no "
                      "test preset); "
                      "scripts/build.sh drm builds it\n");
            EXPECT_EQ(calls().find("dpkg-query"), std::string::npos) << "setup ran:\n" << calls();
        }
    }
}

// Two runs in one build folder: the second says whose run it waits for, and
// starts only once that one has ended.
TEST_F(Scripts, ASecondTestShInTheSameBuildWaitsForTheFirstAndNamesIt) {
    Launch launch = script_launch({"scripts/test.sh"}, {"CTEST_SECONDS=2"});
    const std::string test_sh = launch.command.back();
    launch.command = {find_tool("bash"), "-c",
                      "\"$0\" & first=$!; sleep 0.5; \"$0\"; second=$?; wait \"$first\"; "
                      "echo \"first=$first $? second=$second\"",
                      test_sh};

    const Outcome outcome = run(launch);

    std::smatch statuses;
    ASSERT_TRUE(std::regex_search(outcome.out, statuses, std::regex("first=([0-9]+) 0 second=0\n")))
        << outcome.out << outcome.err;
    EXPECT_NE(outcome.err.find("build: build/dev is in use by process " + statuses[1].str() + " ("), std::string::npos)
        << outcome.err;
    // The second run's tests began after the first's had ended.
    std::vector<std::string> tests;
    for (const std::string& line : lines_of(calls())) {
        if (line.rfind("ctest", 0) == 0) {
            tests.push_back(line);
        }
    }
    EXPECT_EQ(tests,
              (std::vector<std::string>{"ctest --preset dev", "ctest ended", "ctest --preset dev", "ctest ended"}));
}

// A package apt cannot install stops setup with apt's own reason.
TEST_F(Scripts, SetupAsRootSaysWhyAnUnknownPackageFails) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing takes root";
    }
    const Outcome outcome = run_script({"scripts/setup.sh", "hello-nonexistent-pkg"},
                                       {"MISSING=hello-nonexistent-pkg", "APT_UNKNOWN=hello-nonexistent-pkg"});

    EXPECT_EQ(outcome.exit_code, 1);
    const std::regex report(
        "setup: apt-get install failed; the end of build/setup.log:\n"
        "(?:  .*\n)*  E: Unable to locate package hello-nonexistent-pkg\n");
    EXPECT_TRUE(std::regex_match(outcome.err, report)) << outcome.err;
}

// A server's first SIGTERM can be lost, when it lands between the job's
// fork and the server's start; the script still stops the server, and ends.
TEST_F(Scripts, WithXvfbStopsAServerThatMissedTheFirstSignal) {
    stand_in("Xvfb", "trap 'trap \"kill \\$!; exit 0\" TERM' TERM\necho 7 >&\"$2\"\nsleep 600 &\nwait\nwait\n");
    const fs::path temporary = scratch() / "tmp";
    fs::create_directories(temporary);
    Launch launch = script_launch({"scripts/with-xvfb.sh", "bash", "-c", "exit 0"}, {"TMPDIR=" + temporary.string()});
    launch.own_bound = std::chrono::seconds(30);

    const Outcome outcome = run(launch);

    EXPECT_FALSE(outcome.timed_out) << "with-xvfb.sh still waited for the server";
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_TRUE(fs::is_empty(temporary)) << "its folder is left";
}

// A test program ended by Ctrl-C in the middle of a case leaves neither its
// temporary files nor the processes it started: here this very program, in
// RunShSaysOnce... above, while run.sh runs a program under its Xvfb stand-in.
TEST_F(Scripts, ATestProgramEndedByCtrlCLeavesNothingBehind) {
    const fs::path temporary = scratch() / "tmp";
    fs::create_directories(temporary);
    Launch launch;
    launch.command = {
        find_tool("bash"), "-c",
        // Job control, so that the test in the background takes SIGINT as from a terminal.
        "set -m\n\"$0\" --gtest_filter=Scripts.RunShSaysOnce* >/dev/null 2>&1 & test=$!\n"
        // A run under the private Xvfb is on once with-xvfb.sh has made its folder.
        "for _ in $(seq 200); do compgen -G \"$TMPDIR/with-xvfb.*\" >/dev/null && break; sleep 0.05; done\n"
        "kill -INT \"$test\"; wait \"$test\"; echo \"$?\"",
        fs::read_symlink("/proc/self/exe").string()};
    launch.environment = {"TMPDIR=" + temporary.string()};

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.out, "130\n") << "the test program did not end by the signal\n" << outcome.err;
    // A private Xvfb has a session of its own and ends on its parent's end,
    // so it may take a moment longer than the test program; one still there
    // after that is left behind.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> left = left_behind(temporary);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = left_behind(temporary);
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

// A suite killed midway (SIGKILL, which no cleanup sees) leaves its cases'
// temporary files behind. The next run of the suite, here one case of it,
// removes first those too old to be any live case's, and leaves the rest.
TEST(TempFolder, ASuiteRunRemovesWhatAKilledSuiteLeftThereAndNothingElse) {
    const TempDirectory scratch;
    const fs::path temporary = scratch.path() / "tmp";
    struct Entry {
        std::string name;
        bool folder;  // or a file
        std::chrono::minutes age;
        bool stays;
    };
    const std::vector<Entry> entries{{TEMP_PREFIX "killed", true, std::chrono::hours(24), false},
                                     {TEMP_PREFIX "killed-file", false, std::chrono::hours(24), false},
                                     {TEMP_PREFIX "live", true, std::chrono::minutes(5), true},
                                     {"another-programs", true, std::chrono::hours(24), true}};
    const auto now = fs::file_time_type::clock::now();
    for (const Entry& entry : entries) {
        const fs::path path = temporary / entry.name;
        write_file(entry.folder ? path / "output" : path, "");
        fs::last_write_time(path, now - entry.age);
    }
    // ctest reads the suite from a folder of the case's own, which takes its
    // logs, so that they are not those of the run this case belongs to.
    const fs::path suite = scratch.path() / "suite";
    write_file(suite / "CTestTestfile.cmake", "include(\"" TESTS_BINARY_DIR "/CTestTestfile.cmake\")\n");
    Launch launch;
    // The suite's first case, which every other waits for.
    launch.command = {CTEST_PATH, "--test-dir", suite.string(), "-R", "^Program\\.Ends$"};
    launch.environment = {"TMPDIR=" + temporary.string()};
    launch.own_bound = tool_bound;

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    for (const Entry& entry : entries) {
        EXPECT_EQ(fs::exists(temporary / entry.name), entry.stays) << entry.name << "\n" << outcome.out;
    }
}

enum class Lists : std::uint8_t { Empty, Fresh, Stale };

struct NonRoot : NamedRow<NonRoot> {
    bool sudo;
    Lists lists;
    const char* report;  // what setup must write to standard error, exactly
};

class SetupForAnOrdinaryUser : public Scripts, public testing::WithParamInterface<NonRoot> {
protected:
    // An apt configuration whose package lists are in the given state.
    [[nodiscard]] std::string apt_config(Lists state) const {
        const fs::path lists = scratch() / "lists";
        fs::create_directories(lists / "partial");
        if (state != Lists::Empty) {
            write_file(lists / "mirror_dists_bookworm_main_binary-amd64_Packages", "");
        }
        if (state == Lists::Stale) {
            const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 10);
            for (const fs::path& path :
                 {lists / "mirror_dists_bookworm_main_binary-amd64_Packages", lists / "partial", lists}) {
                fs::last_write_time(path, old);
            }
        }
        const fs::path config = scratch() / "apt.conf";
        write_file(config, "Dir::State::Lists \"" + lists.string() + "/\";\n");
        return config.string();
    }
};

TEST_P(SetupForAnOrdinaryUser, PrintsTheCommandThatWorksHere) {
    const NonRoot& user = GetParam();
    if (user.sudo) {
        stand_in("sudo", "exec \"$@\"\n");
    }

    const Outcome outcome =
        run_script({"scripts/setup.sh"}, {"MISSING=libgl-dev xvfb", "APT_CONFIG=" + apt_config(user.lists)}, true);

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, user.report);
    EXPECT_EQ(calls().find("apt-get install"), std::string::npos) << "setup installed:\n" << calls();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupForAnOrdinaryUser,
    testing::Values(NonRoot{{"NoSudoFreshLists"},
                            false,
                            Lists::Fresh,
                            "setup: these Debian packages are missing; as root, install them with:\n"
                            "  apt-get install --no-install-recommends libgl-dev xvfb\n"},
                    NonRoot{{"NoSudoStaleLists"},
                            false,
                            Lists::Stale,
                            "setup: these Debian packages are missing; as root, install them with:\n"
                            "  apt-get update && apt-get install --no-install-recommends libgl-dev xvfb\n"},
                    NonRoot{{"SudoEmptyLists"},
                            true,
                            Lists::Empty,
                            "setup: these Debian packages are missing; install them with:\n"
                            "  sudo apt-get update && sudo apt-get install --no-install-recommends libgl-dev xvfb\n"},
                    NonRoot{{"SudoFreshLists"},
                            true,
                            Lists::Fresh,
                            "setup: these Debian packages are missing; install them with:\n"
                            "  sudo apt-get install --no-install-recommends libgl-dev xvfb\n"}),
    testing::PrintToStringParamName());

// Adding an architecture to apt changes the user's system: setup names the
// commands that do it and leaves the system as it is.
// Each target whose packages are arm64 ones: the arm64 build and raylib's DRM build.
// The floor's Debian system needs root for its chroot and mounts: an
// ordinary user is told so, and nothing is made or run.
TEST_F(Scripts, FloorRootRefusesAnOrdinaryUserSayingWhatItNeeds) {
    add_tools({"paste"});

    const Outcome outcome = run_script({"scripts/floor-root.sh", "touch", (scratch() / "ran").string()},
                                       {"HOME=" + scratch().string()}, true);

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("floor-root: the build against glibc "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("which needs root (chroot and mounts)"), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(scratch() / "ran"));
    EXPECT_FALSE(fs::exists(scratch() / ".cache"));
}

TEST_F(Scripts, SetupForArm64NamesTheArchitectureItNeedsWithoutAddingIt) {
    struct Case {
        const char* name;
        bool sudo;
        const char* how;
        const char* command;
    };
    for (const char* target : {"arm64", "drm"}) {
        for (const Case& user :
             {Case{"with sudo", true, "run", "sudo dpkg --add-architecture arm64 && sudo apt-get update"},
              Case{"without sudo", false, "as root, run", "dpkg --add-architecture arm64 && apt-get update"}}) {
            SCOPED_TRACE(std::string(target) + ", " + user.name);
            fs::remove(scratch() / "bin" / "sudo");
            if (user.sudo) {
                stand_in("sudo", "exec \"$@\"\n");
            }

            const Outcome outcome = run_script({"scripts/setup.sh", std::string("--") + target},
                                               {"FOREIGN_ARCHITECTURES=i386", "MISSING=libx11-dev:arm64"}, true);

            EXPECT_EQ(outcome.exit_code, 1);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err,
                      "setup: the " + std::string(target) +
                          " build needs Debian's arm64 libraries, which apt installs only once the arm64\n"
                          "  architecture is added. That changes this system: apt then also reads arm64 package "
                          "lists on\n"
                          "  every update and can install arm64 packages. To add it, " +
                          user.how + " this, then run setup again:\n  " + user.command + "\n");
        }
    }
}

// A target goes in one step: its folder, its presets file in the include
// list and the lines of the pages and the editor's settings that name its
// folder, and the docs check still passes; the target of this machine, a
// target another one builds with, and a name that is no target are refused
// before anything changes.
TEST_F(Scripts, RemoveTargetTakesOutATargetInOneStepAndRefusesWhatOthersNeed) {
    stand_in("cmake", "exec " CMAKE_PATH " \"$@\"\n");
    add_tools({"mv"});
    write_file(root() / "CMakeLists.txt", "project(app)\n");
    const std::string readme =
        "# A game\n\n| Target | Its page |\n| --- | --- |\n"
        "| Web | [targets/web](targets/web/README.md) |\n"
        "| Windows | [targets/windows](targets/windows/README.md) |\n\nThe rest.\n";
    write_file(root() / "README.md", readme);
    write_file(root() / "targets" / "web" / "README.md", "# Web\n");
    write_file(root() / "targets" / "windows" / "README.md", "# Windows\n");
    const std::string settings =
        "{\n  \"clangd.arguments\": [\n    \"--query-driver=/a\", // targets/windows/\n"
        "    \"--query-driver=/b\" // targets/web/\n  ]\n}\n";
    write_file(root() / ".vscode" / "settings.json", settings);
    const std::string presets = read_file((root() / "CMakePresets.json").string());
    struct Refused {
        std::vector<std::string> names;
        const char* said;
    };
    for (const Refused& refused :
         {Refused{{"linux"}, "remove-target: linux is this machine's own build"},
          Refused{{"arm64"}, "remove-target: drm builds with what targets/arm64/ holds: remove it too, or keep arm64"},
          Refused{{"web", "nothing"}, "remove-target: there is no target nothing: no targets/nothing/target.txt"}}) {
        std::vector<std::string> command{"scripts/remove-target.sh"};
        command.insert(command.end(), refused.names.begin(), refused.names.end());
        const Outcome outcome = run_script(command);

        EXPECT_EQ(outcome.exit_code, 2) << outcome.err;
        EXPECT_EQ(outcome.err.rfind(refused.said, 0), 0U) << outcome.err;
        EXPECT_TRUE(fs::exists(root() / "targets" / "web" / "target.txt"));
        EXPECT_EQ(read_file((root() / "README.md").string()), readme);
        EXPECT_EQ(read_file((root() / "CMakePresets.json").string()), presets);
    }

    const Outcome outcome = run_script({"scripts/remove-target.sh", "web", "windows"});

    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_FALSE(fs::exists(root() / "targets" / "web"));
    EXPECT_FALSE(fs::exists(root() / "targets" / "windows"));
    EXPECT_EQ(read_file((root() / "README.md").string()),
              "# A game\n\n| Target | Its page |\n| --- | --- |\n\nThe rest.\n");
    EXPECT_EQ(read_file((root() / ".vscode" / "settings.json").string()), "{\n  \"clangd.arguments\": [\n  ]\n}\n");
    const std::string left = read_file((root() / "CMakePresets.json").string());
    EXPECT_NE(left.find("\"targets/drm/presets.json\"\n  ]"), std::string::npos) << left;
    EXPECT_EQ(left.find("targets/web/"), std::string::npos) << left;
    Launch listed;
    listed.command = {CMAKE_PATH, "-S", root().string(), "--list-presets=all"};
    const Outcome presets_left = run(listed);
    EXPECT_EQ(presets_left.exit_code, 0) << presets_left.err;
    EXPECT_EQ(presets_left.out.find("web"), std::string::npos) << presets_left.out;
    EXPECT_NE(presets_left.out.find("\"arm64-ci\""), std::string::npos) << presets_left.out;
}

// The docs check on a small tree: pages that name only what the tree has
// pass, with proof/ there and with it deleted; each stale name fails the
// check, which says the page, the line and what is stale.
TEST_F(Scripts, DocsCheckFailsOnANameTheTreeDoesNotHave) {
    // The real cmake, for the presets and CMake's own variables.
    stand_in("cmake", "exec " CMAKE_PATH " \"$@\"\n");
    write_file(root() / "CMakeLists.txt", "option(WARNINGS_AS_ERRORS \"Warnings as errors\" OFF)\n");
    write_file(root() / "docs" / "page.md",
               "# A heading\n\n```sh\nscripts/setup.sh --tests   # not --an-option\n```\n");
    write_file(root() / "proof" / "bench" / "RESULTS.md", "# Figures\n");
    const std::string sound =
        "See [the page](docs/page.md#a-heading): `scripts/run.sh --watch --web`, `scripts/test.sh arm64`,\n"
        "`cmake --preset dev -DWARNINGS_AS_ERRORS=ON -DCMAKE_CXX_FLAGS_DEBUG=-g`, the `web-dev` preset,\n"
        "`WATCH_STOP_SECONDS=9 scripts/run.sh --watch`, `scripts/*.sh` and, while proof/ is there,\n"
        "`proof/bench/RESULTS.md`.\n";
    struct Case {
        const char* stale;   // the README's fifth line, and those after it
        const char* report;  // what the check says of it
        int line = 5;        // where it says it is
    };
    for (const Case& stale : {
             Case{"[gone](docs/gone.md)", "a link to docs/gone.md, which is not there"},
             Case{"[gone](docs/page.md#gone)", "a link to docs/page.md#gone, whose page has no heading #gone"},
             Case{"[figures](proof/bench/RESULTS.md)", "a link into proof/ (proof/bench/RESULTS.md)"},
             Case{"`cmake --preset gone`", "there is no preset named \"gone\""},
             Case{"the `gone` preset", "there is no preset named \"gone\""},
             Case{"`scripts/test.sh gone`", "scripts/test.sh is given \"gone\", which is no preset"},
             Case{"`scripts/run.sh --gone`", "scripts/run.sh takes no option --gone"},
             Case{"`scripts/gone.sh`", "scripts/gone.sh is not there"},
             Case{"`gone.sh`", "gone.sh is a script in none of scripts/, targets/ and proof/"},
             Case{"`cmake -DGONE=ON`", "-DGONE is no option or cache variable"},
             Case{"`GONE_SECONDS=5 scripts/run.sh`",
                  "GONE_SECONDS is set for a command, but nothing in the tree reads it"},
             Case{"`cmake/Gone.cmake`", "cmake/Gone.cmake is not there"},
             Case{"`proof/gone.sh`", "proof/gone.sh is not there"},
             Case{"It needs glibc 2.35 or newer.", "glibc 2.35 or newer: the tree writes that floor nowhere"},
             Case{"`WATCH_STOP_SECONDS`, in seconds, default 9", "WATCH_STOP_SECONDS's default is not 9"},
             Case{"```sh\nscripts/clang-tidy.sh   # default: dev\n```",
                  "scripts/clang-tidy.sh's default is not \"dev\": its header says (default: ci)", 6},
             Case{"<!-- list: scripts/setup.sh ^ *(--[a-z]+)\\) -->\nIt takes `--tests`, `--checks` and `--watch`.",
                  "the list leaves out --editor, which scripts/setup.sh has", 6},
             Case{"Raylib builds in about 15 s.", "\"15 s\" is a measured figure"},
         }) {
        SCOPED_TRACE(stale.stale);
        write_file(root() / "README.md", sound + stale.stale + "\n");

        const Outcome outcome = run_script({"scripts/docs-check.sh"});

        EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("docs-check: README.md:" + std::to_string(stale.line) + ": " + stale.report),
                  std::string::npos)
            << outcome.err;
    }

    write_file(root() / "README.md", sound);
    for (const char* proof : {"there", "deleted"}) {
        SCOPED_TRACE(proof);
        const Outcome outcome = run_script({"scripts/docs-check.sh"});

        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "docs-check: README.md and docs/ name only what the tree has, with proof/ " +
                                   std::string(proof) + "\n");
        fs::remove_all(root() / "proof");
    }
}

// The docs walk on a small tree: it runs each page's sh blocks in order and
// holds each quoted output to what its command printed; a block marked as
// run elsewhere is not run, and a command that fails, a quoted output that
// differs or one with no mark fails the walk, which names the page and line.
TEST_F(Scripts, DocsWalkRunsThePagesAndHoldsTheirQuotedOutput) {
    for (const char* tool : {"cp", "yes"}) {
        fs::create_symlink(find_tool(tool), scratch() / "bin" / tool);
    }
    fs::create_directories(root() / "proof");
    fs::copy_file(fs::path(SOURCE_DIR) / "proof" / "docs-walk.sh", root() / "proof" / "docs-walk.sh");
    // The README runs first, so the page finds the file it writes.
    write_file(root() / "README.md", "# Start\n\n```sh\necho written >written.txt   # a comment\n```\n");
    const std::string runs =
        "<!-- walk: skip: it needs a Pi -->\n```sh\nfalse\n```\n\n"
        "<!-- walk: exits 2 -->\n```sh\nexit 2\n```\n\n"
        "```sh\ncat written.txt && echo 'took 12 s' >&2\n```\n\n";
    const std::string quoted =
        "<!-- walk: stderr of cat written.txt && echo 'took 12 s' >&2 -->\n```\ntook S s\n```\n\n"
        "<!-- walk: stdout of cat written.txt && echo 'took 12 s' >&2 -->\n```\n";
    struct Case {
        std::string page;    // docs/page.md
        const char* report;  // the walk's last line
    };
    for (const Case& page : {
             Case{runs + quoted + "written\n```\n", "every command ran and every quoted output is as printed"},
             Case{runs + quoted + "...\nwritten\n```\n", "every command ran and every quoted output is as printed"},
             Case{runs + quoted + "written\nmore\n```\n",
                  "docs/page.md:23: the quoted output is not what cat written.txt && echo 'took 12 s' >&2 printed "
                  "on its stdout, which was:\nwritten"},
             Case{runs + quoted + "Written\n```\n", "docs/page.md:22: the quoted output is not what"},
             Case{runs + "```\nwritten\n```\n", "docs/page.md:15: a quoted output with no mark saying whose it is"},
             Case{"```sh\ntrue\nfalse\ntrue\n```\n", "docs/page.md:3: false ended with status 1, not 0"},
             Case{"<!-- walk: skip on Debian 0: not there -->\n```sh\nfalse\n```\n",
                  "docs/page.md:3: false ended with status 1, not 0"},
         }) {
        SCOPED_TRACE(page.page);
        write_file(root() / "docs" / "page.md", page.page);

        const Outcome outcome = run_script({"proof/docs-walk.sh"});

        EXPECT_EQ(outcome.exit_code, page.report[0] == 'e' ? 0 : 1) << outcome.err;
        EXPECT_NE(outcome.err.find(page.report), std::string::npos) << outcome.err;
    }
}

// Under qemu, Mesa's llvmpipe spins and ignores SIGTERM: the launcher draws
// with softpipe, and ends a run that outlives its bound for sure, with all
// it started.
TEST_F(Scripts, QemuRunUsesSoftpipeAndKillsARunThatIgnoresSigterm) {
    if (!target_tools("arm64", "qemu-run.sh")) {
        GTEST_SKIP() << "the project has no arm64 target";
    }
    fs::create_symlink(find_tool("timeout"), scratch() / "bin" / "timeout");
    stand_in("qemu-aarch64-static",
             "trap '' TERM\necho \"GALLIUM_DRIVER=$GALLIUM_DRIVER $*\"\n"
             "while :; do sleep 1; done\n");

    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = run_script({"targets/arm64/qemu-run.sh", "build/arm64/program", "an argument"},
                                       {"ARM64_RUN_SECONDS=1", "GALLIUM_DRIVER=llvmpipe"});

    EXPECT_FALSE(outcome.timed_out) << "the run outlived the launcher's bound";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_NE(outcome.exit_code, std::optional<int>(0));
    EXPECT_EQ(outcome.out, "GALLIUM_DRIVER=softpipe -L / build/arm64/program an argument\n");
}

// As root, apt's chatter goes to the log and two lines tell the story; a
// failure shows the end of the log.
TEST_F(Scripts, SetupAsRootLogsAptAndSaysWhatItDid) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing takes root";
    }
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        int exit_code;
        const char* report;  // a pattern for standard error; its group, if any, is the estimate
        int estimate;        // the estimate before the time setup has taken so far
    };
    // The estimate: 2 s to start, 0.05 s a package, 20 MB/s to download and 40 MB/s to unpack,
    // plus the time so far, which a loaded machine can make any number of seconds.
    for (const Case& root_case : {Case{"installs",
                                       {},
                                       0,
                                       "setup: installing 3 Debian packages, about ([0-9]+) s; log: build/setup.log\n"
                                       "setup: installed 3 packages in [0-9]+ s\n",
                                       7},
                                  Case{"installs from apt's cache",
                                       {"CACHED=1"},
                                       0,
                                       "setup: installing 3 Debian packages, about ([0-9]+) s; log: build/setup.log\n"
                                       "setup: installed 3 packages in [0-9]+ s\n",
                                       5},
                                  Case{"fails",
                                       {"APT_FAILS=1"},
                                       1,
                                       "setup: installing .*\n"
                                       "setup: apt-get install failed; the end of build/setup.log:\n"
                                       "(?:  .*\n)*  E: Unable to locate package a\n",
                                       0}}) {
        SCOPED_TRACE(root_case.name);
        std::vector<std::string> environment = root_case.environment;
        environment.emplace_back("MISSING=libgl-dev");
        const auto started = std::chrono::steady_clock::now();
        const Outcome outcome = run_script({"scripts/setup.sh"}, environment);
        const auto taken = std::chrono::ceil<std::chrono::seconds>(std::chrono::steady_clock::now() - started);

        EXPECT_EQ(outcome.exit_code, root_case.exit_code);
        EXPECT_EQ(outcome.out, "");
        std::smatch report;
        EXPECT_TRUE(std::regex_match(outcome.err, report, std::regex(root_case.report))) << outcome.err;
        if (report.size() > 1 && report[1].matched) {
            const int estimate = std::stoi(report[1].str());
            EXPECT_GE(estimate, root_case.estimate) << outcome.err;
            EXPECT_LE(estimate, root_case.estimate + taken.count()) << "setup took " << taken.count() << " s\n"
                                                                    << outcome.err;
        }
        EXPECT_NE(read_file((root() / "build" / "setup.log").string()).find("Setting up a\n"), std::string::npos);
    }
}

// A renamed library keeps its old name as a virtual package, which no
// package of that name installs (Debian 13's libasound2t64 provides
// libasound2): it is there when an installed package of the name's
// architecture provides it, and a second run installs nothing and says nothing.
TEST_F(Scripts, SetupAsRootTakesAVirtualPackageAsInstalledWhenAnInstalledPackageProvidesIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing takes root";
    }
    struct Case {
        const char* name;
        const char* option;     // what setup is given
        const char* wanted;     // the name it looks for, which no installed package has
        const char* providers;  // what dpkg's status gives: status, architecture and provided names
        bool installs;          // whether apt is asked for the name
    };
    for (const Case& virtual_case : {
             Case{"provided for its architecture", "--arm64", "libasound2:arm64",
                  "installed amd64 libfoo1 (= 1.0)\ninstalled arm64 libasound2 (= 1.2.14-1+deb13u1)", false},
             Case{"provided among other names", "libasound2", "libasound2",
                  "installed amd64 libfoo1, libasound2 (= 1.2.14-1+deb13u1), libbar1", false},
             Case{"provided for another architecture only", "--arm64", "libasound2:arm64",
                  "installed amd64 libasound2 (= 1.2.14-1+deb13u1)", true},
             Case{"provided by a removed package", "--arm64", "libasound2:arm64",
                  "config-files arm64 libasound2 (= 1.2.14-1+deb13u1)", true},
         }) {
        SCOPED_TRACE(virtual_case.name);
        fs::remove(scratch() / "calls.log");

        const Outcome outcome = run_script(
            {"scripts/setup.sh", virtual_case.option},
            {std::string("MISSING=") + virtual_case.wanted, std::string("PROVIDERS=") + virtual_case.providers});

        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        const std::regex install(std::string("(^|\n)apt-get install -y .* ") + virtual_case.wanted + "\n");
        EXPECT_EQ(std::regex_search(calls(), install), virtual_case.installs) << calls();
        if (!virtual_case.installs) {
            EXPECT_EQ(outcome.err, "");
            EXPECT_EQ(calls().find("apt-get"), std::string::npos) << calls();
        }
    }
}

// A lock that another apt run holds is waited for, for a bounded time, and
// setup says what it waits for; after the bound it says why it failed.
TEST_F(Scripts, SetupAsRootWaitsForAptsLockWithinItsBound) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing takes root";
    }
    struct Case {
        const char* name;
        const char* lock;
        const char* bound;  // SETUP_APT_LOCK_TIMEOUT: long where the lock is let go, so that no wait runs out
        int exit_code;
        std::string report;  // a pattern for standard error
    };
    const std::string waiting = "setup: waiting up to 1 s for apt's lock ";
    const std::string waiting_long = "setup: waiting up to 600 s for apt's lock ";
    const std::string held = ", held by process 4242 \\(packagekitd\\)\n";
    const std::string gave_up =
        "failed: another program still held apt's lock after 1 s; run setup again once it is "
        "done \\(SETUP_APT_LOCK_TIMEOUT=SECONDS waits longer\\); the end of build/setup.log:\n";
    const std::vector<Case> cases{
        {"let go", "lists-once", "600", 0,
         waiting_long + "/var/lib/apt/lists/lock" + held + "setup: installing 3 .*\nsetup: installed 3 .*\n"},
        {"kept by the lists", "lists", "1", 1,
         waiting + "/var/lib/apt/lists/lock" + held + "setup: apt-get update " + gave_up + "(  .*\n)*"},
        {"kept by dpkg", "dpkg", "1", 1,
         "setup: installing 3 .*\n" + waiting + "/var/lib/dpkg/lock-frontend" + held + "setup: apt-get install " +
             gave_up + "(  .*\n)*  E: Unable to acquire the dpkg frontend lock .*\n"}};
    for (const Case& lock_case : cases) {
        SCOPED_TRACE(lock_case.name);
        fs::remove(scratch() / "calls.log");
        const Outcome outcome = run_script(
            {"scripts/setup.sh"}, {"MISSING=libgl-dev", std::string("SETUP_APT_LOCK_TIMEOUT=") + lock_case.bound,
                                   std::string("APT_LOCK=") + lock_case.lock});

        EXPECT_EQ(outcome.exit_code, lock_case.exit_code);
        EXPECT_TRUE(std::regex_match(outcome.err, std::regex(lock_case.report))) << outcome.err;
    }
}

// Ctrl-C while apt reads its lists stops setup, even where apt takes it as
// a clean end of its own: nothing is installed.
TEST_F(Scripts, SetupAsRootStopsWhenInterrupted) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing takes root";
    }
    const fs::path updating = scratch() / "updating";
    Launch launch = script_launch({"scripts/setup.sh"}, {"MISSING=libgl-dev", "APT_UPDATING=" + updating.string()});
    launch.signals = {SIGINT};
    launch.ready_file = updating.string();

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.exit_code, 130) << outcome.err;
    EXPECT_NE(outcome.err.find("setup: interrupted; nothing more is installed\n"), std::string::npos) << outcome.err;
    EXPECT_EQ(calls().find("apt-get install"), std::string::npos) << "setup went on:\n" << calls();
}

// On a terminal, and only there, apt's progress shows on one line.
TEST_F(Scripts, SetupAsRootShowsAptsProgressOnATerminalAndNotInTheLog) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing takes root";
    }
    Launch launch = script_launch({"scripts/setup.sh"}, {"MISSING=libgl-dev", "CI="});
    // script(1) gives the setup a terminal and copies what it shows to standard output.
    launch.command = {find_tool("script"), "-qec", launch.command.back(), "/dev/null"};

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("\r\033[Ksetup: installing 100%"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("setup: installed 3 packages in "), std::string::npos) << outcome.out;
    EXPECT_EQ(read_file((root() / "build" / "setup.log").string()).find("setup: "), std::string::npos);
}

// scripts/release.sh on the copy, made a clone of its own or not as a case
// needs. The stand-in for cmake makes each preset's CPack settings and an
// install of a program that says GAME, with LARGE random bytes after it
// when set, beside a copy of resources/ as the real install makes it, and
// the file LIBRARY in lib/ when set; the web preset's program is its page.
// This system's glibc is GLIBC, by default one older than any floor.
class Release : public Scripts {
protected:
    void SetUp() override {
        Scripts::SetUp();
        add_tools({"git", "tar", "gzip", "zip", "sha256sum", "touch", "chmod", "mv", "xargs", "head", "cp", "env",
                   "readelf", "od", "cut", "paste"});
        stand_in("getconf", "[[ \"$1\" == GNU_LIBC_VERSION ]] && echo \"glibc ${GLIBC:-2.0}\"\n");
        fs::copy_file(fs::path(SOURCE_DIR) / ".gitignore", root() / ".gitignore");
        stand_in("cmake", "echo \"cmake $*\" >>" + (scratch() / "calls.log").string() + "\n" +
                              R"sh(case "$1" in
--list-presets*) exec )sh" CMAKE_PATH R"sh( "$@" ;;
--preset)
    declare -A systems=([release]=Linux-x86_64 [arm64]=Linux-aarch64 [windows]=win64 [web]=web)
    mkdir -p "$4" && echo "$2" >"$4/preset"
    printf 'set(CPACK_PACKAGE_%s "%s")\n' NAME app VERSION 0.1.0 FILE_NAME "app-0.1.0-${systems[$2]}" \
        >"$4/CPackConfig.cmake" ;;
--build) [[ -z "${BUILD_FAILS:-}" ]] || { echo "error: it does not build"; exit 1; } ;;
--install)
    program="$4/bin/app"
    [[ "$(<"$2/preset")" != web ]] || program="$4/bin/app.html"
    mkdir -p "$4/bin" && echo "${GAME:-game}" >"$program"
    [[ -z "${LARGE:-}" ]] || head -c "$LARGE" /dev/urandom >>"$program"
    [[ ! -d resources ]] || cp -R resources "$4/bin/resources"
    [[ -z "${LIBRARY:-}" ]] || { mkdir -p "$4/lib" && cp "$LIBRARY" "$4/lib/"; } ;;
esac
)sh");
    }

    // Makes a folder a git clone with all it holds committed, at a set time.
    static void commit(const fs::path& folder, const std::string& when = "@1700000000") {
        Launch git;
        git.command = {find_tool("bash"), "-c", "cd \"$0\" && git init -q && git add -A && git commit -q -m game",
                       folder.string()};
        git.environment = {"GIT_CONFIG_GLOBAL=/dev/null", "GIT_CONFIG_NOSYSTEM=1",
                           "GIT_AUTHOR_NAME=Player",      "GIT_AUTHOR_EMAIL=player@example.com",
                           "GIT_COMMITTER_NAME=Player",   "GIT_COMMITTER_EMAIL=player@example.com",
                           "GIT_AUTHOR_DATE=" + when,     "GIT_COMMITTER_DATE=" + when};
        const Outcome outcome = run(git);
        ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    }

    // A tool that is itself unless PAUSE is set: then it runs the pause,
    // which may call the real tool as "$real", says so in READY, and waits
    // until GO is there, to go on as itself, or until it is killed.
    void pausing(const std::string& tool, const std::string& pause) {
        const std::string real = find_tool(tool);
        fs::remove(scratch() / "bin" / tool);
        stand_in(tool, "real=" + real + "\n[[ -n \"${PAUSE:-}\" ]] || exec \"$real\" \"$@\"\n" + pause +
                           "\n: >\"$READY\"\nuntil [[ -n \"${GO:-}\" && -e \"$GO\" ]]; do sleep 0.05; done\n"
                           "exec \"$real\" \"$@\"\n");
    }

    // The tests' own SOURCE_DATE_EPOCH, if they have one, is no case's.
    [[nodiscard]] Launch release_launch(const std::vector<std::string>& arguments,
                                        std::vector<std::string> environment = {}) const {
        std::vector<std::string> command{"scripts/release.sh"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const bool stamped = std::any_of(environment.begin(), environment.end(), [](const std::string& entry) {
            return entry.rfind("SOURCE_DATE_EPOCH=", 0) == 0;
        });
        Launch launch = script_launch(command, std::move(environment));
        if (!stamped) {
            launch.command.insert(launch.command.begin(), {find_tool("env"), "-u", "SOURCE_DATE_EPOCH"});
        }
        return launch;
    }
    [[nodiscard]] Outcome release(const std::vector<std::string>& arguments,
                                  std::vector<std::string> environment = {}) const {
        return run(release_launch(arguments, std::move(environment)));
    }

    // A library that needs fmod and fmodf of the given GLIBC_ version: linked
    // against a stand-in libc.so.6 that defines them there, so that any
    // version can be asked for, whatever this machine's glibc is.
    static fs::path library_needing(const fs::path& folder, const std::string& version) {
        write_file(folder / "libc.map", version + " { fmod; fmodf; };\n");
        write_file(folder / "libc.c",
                   "double fmod(double a, double b) { return a + b; }\n"
                   "float fmodf(float a, float b) { return a + b; }\n");
        write_file(folder / "uses.c",
                   "double fmod(double, double);\nfloat fmodf(float, float);\n"
                   "double uses(double a) { return fmod(a, 2.0) + fmodf((float)a, 2.0f); }\n");
        const std::string script =
            "cd \"$1\" && \"$0\" -x c -shared -fPIC -nostdlib -Wl,-soname,libc.so.6 -Wl,--version-script=libc.map "
            "libc.c -o libc.so.6 && \"$0\" -x c -shared -fPIC -nostdlib uses.c -x none ./libc.so.6 -o libfixture.so";
        Launch build;
        build.command = {find_tool("bash"), "-c", script, CXX_COMPILER_PATH, folder.string()};
        const Outcome outcome = run(build);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        return folder / "libfixture.so";
    }

    [[nodiscard]] fs::path dist() const { return root() / "dist"; }

    // The SHA256SUMS of the release in a dist folder when it is whole: the
    // sums list every file it holds, and each file checks. Empty otherwise.
    static std::string whole_release(const fs::path& dist) {
        const fs::path release = dist / "app-0.1.0";
        std::string sums = read_file((release / "SHA256SUMS").string());
        std::set<std::string> listed;
        for (const std::string& line : lines_of(sums)) {
            listed.insert(line.substr(line.find("  ") + 2));
        }
        std::set<std::string> held;
        if (fs::is_directory(release)) {
            for (const auto& entry : fs::recursive_directory_iterator(release)) {
                if (entry.is_regular_file() && entry.path().filename() != "SHA256SUMS") {
                    held.insert(fs::relative(entry.path(), release).string());
                }
            }
        }
        Launch check;
        check.command = {find_tool("bash"), "-c", "cd \"$0\" && sha256sum --check --quiet --strict SHA256SUMS",
                         release.string()};
        if (sums.empty() || listed != held || run(check).exit_code != 0) {
            return "";
        }
        return sums;
    }

    // The archive's members, with their times in UTC.
    static std::string tar_listing(const fs::path& archive) {
        Launch tar;
        tar.command = {find_tool("tar"), "--utc", "--full-time", "-tvzf", archive.string()};
        return run(tar).out;
    }
};

// The release makes what the targets' release fields give, in their order:
// a row without one, or a target taken out, is not released.
TEST_F(Release, MakesWhatTheTableGivesAReleaseFieldInItsOrder) {
    struct Made {
        std::string name;
        const char* preset;
        std::vector<std::string> files;
    };
    const std::vector<Made> every{{"linux", "release", {"app-0.1.0-Linux-x86_64.tar.gz"}},
                                  {"linux-arm64", "arm64", {"app-0.1.0-Linux-aarch64.tar.gz"}},
                                  {"web", "web", {"app-0.1.0-web/", "app-0.1.0-web.zip"}},
                                  {"windows", "windows", {"app-0.1.0-win64.zip"}}};
    struct Case {
        const char* name;
        std::function<void(const fs::path& rows)> change;
        const char* unreleased;  // the release's name for the target that is not released; none when empty
    };
    const fs::path targets = root() / "targets";
    for (const Case& table_case :
         {Case{"every row", [](const fs::path&) {}, ""},
          Case{"a row without its release field",
               [](const fs::path& rows) {
                   std::string kept;
                   for (const std::string& line : lines_of(read_file((rows / "windows" / "target.txt").string()))) {
                       if (line.rfind("release ", 0) != 0) {
                           kept += line + "\n";
                       }
                   }
                   write_file(rows / "windows" / "target.txt", kept);
               },
               "windows"},
          Case{"a target taken out", [](const fs::path& rows) { fs::remove_all(rows / "web"); }, "web"}}) {
        SCOPED_TRACE(table_case.name);
        fs::remove_all(targets);
        fs::copy(fs::path(FIXTURE_DIR) / "targets", targets, fs::copy_options::recursive);
        table_case.change(targets);

        const Outcome outcome = release({}, {"SOURCE_DATE_EPOCH=1700000000"});

        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        std::vector<std::string> expected;
        std::vector<std::string> files;
        for (const Made& made : every) {
            if (made.name != table_case.unreleased) {
                expected.push_back("release: " + made.name + ": building the " + made.preset +
                                   " preset in build/release-" + made.name + " (log: build/release-" + made.name +
                                   ".log)");
                files.insert(files.end(), made.files.begin(), made.files.end());
            }
        }
        expected.emplace_back("release: made in dist/app-0.1.0/:");
        files.emplace_back("SHA256SUMS");
        for (const std::string& file : files) {
            expected.push_back("  dist/app-0.1.0/" + file);
        }
        std::vector<std::string> said;
        for (const std::string& line : lines_of(outcome.err)) {
            if (line.rfind("release: ", 0) == 0 || line.rfind("  dist/", 0) == 0) {
                said.push_back(line);
            }
        }
        EXPECT_EQ(said, expected);
    }
}

// A tree with no clone of its own takes no time stamp from the repository
// it sits in: it needs SOURCE_DATE_EPOCH, whose last second of 32 bits stamps it.
TEST_F(Release, InsideAnotherRepositoryTakesNoTimeStampFromIt) {
    commit(scratch(), "@1000000000");

    const Outcome refused = release({"--targets", "linux"});

    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err,
              "release: " + root().string() + " is not a git clone of its own (it is inside the one at " +
                  fs::canonical(scratch()).string() +
                  "), so it has no commit to take the release's time stamps from; set SOURCE_DATE_EPOCH\n");
    EXPECT_EQ(calls(), "") << "it went on to set up or build";

    const Outcome stamped = release({"--targets", "linux"}, {"SOURCE_DATE_EPOCH=4294967295"});

    EXPECT_EQ(stamped.exit_code, 0) << stamped.err;
    EXPECT_NE(tar_listing(dist() / "app-0.1.0" / "app-0.1.0-Linux-x86_64.tar.gz")
                  .find(" 2106-02-07 06:28:15 app-0.1.0-Linux-x86_64/bin/app\n"),
              std::string::npos);
}

// Where this system's glibc is newer than the floor, the Linux targets'
// build needs root: an ordinary user is told so before any setup or build.
TEST_F(Release, WhereThisGlibcIsNewerTellsAnOrdinaryUserThatTheLinuxBuildNeedsRoot) {
    const Outcome outcome = run(script_launch({"scripts/release.sh", "--targets", "linux"},
                                              {"SOURCE_DATE_EPOCH=1700000000", "GLIBC=99.0"}, true));

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("release: this system's glibc 99.0 is newer than "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("which needs root: run this as root, or leave them out with --targets"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(calls(), "") << "it went on to set up or build";
}

// A clone on a system without git, as a fresh one is, is no tree without a
// commit: the release says that git is missing, before any setup or build.
TEST_F(Release, WithoutGitSaysSoInsteadOfTakingTheCloneForNone) {
    commit(root());
    fs::remove(scratch() / "bin" / "git");

    const Outcome refused = release({"--targets", "linux"});

    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err,
              "release: git is not installed, which gives the release the commit's time stamps; install it "
              "(apt-get install git), or set SOURCE_DATE_EPOCH\n");
    EXPECT_EQ(calls(), "") << "it went on to set up or build";
}

// A SOURCE_DATE_EPOCH that a tool of the release would refuse, or take
// otherwise than meant, is refused before anything is set up or built.
TEST_F(Release, RefusesAMalformedSourceDateEpochAtOnce) {
    for (const char* value : {"99999999999999999999", "4294967296", "012", ""}) {
        SCOPED_TRACE(value);
        fs::remove(scratch() / "calls.log");

        const Outcome outcome = release({}, {std::string("SOURCE_DATE_EPOCH=") + value});

        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.err, "release: SOURCE_DATE_EPOCH is \"" + std::string(value) +
                                   "\", not a whole number of seconds since 1970 from 0 to 4294967295, without "
                                   "leading zeros\n");
        EXPECT_EQ(calls(), "") << "it went on to set up or build";
    }
}

// Only the files of resources/ that git tracks ship: the others, ignored
// ones too, are named before anything is set up or built, unless the option
// ships them, which the note on what is not in the commit then covers.
TEST_F(Release, RefusesResourcesThatGitDoesNotTrackUnlessTold) {
    write_file(root() / ".gitignore", read_file((fs::path(SOURCE_DIR) / ".gitignore").string()) + ".env.local\n");
    write_file(root() / "resources" / "tracked.png", "tracked");
    commit(root());
    const Outcome clean = release({"--targets", "linux"});
    EXPECT_EQ(clean.exit_code, 0) << clean.err;
    EXPECT_EQ(clean.err.find("note:"), std::string::npos) << clean.err;
    for (const char* file : {".env.local", "new.png", "levels/draft.txt"}) {
        write_file(root() / "resources" / file, file);
    }
    fs::remove(scratch() / "calls.log");

    const Outcome refused = release({"--targets", "linux"});

    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err,
              "release: resources/ holds files that git does not track, which would ship in the release:\n"
              "  resources/.env.local\n  resources/levels/draft.txt\n  resources/new.png\n"
              "release: add them to git, take them out of resources/, or ship them anyway with "
              "--with-untracked-resources\n");
    EXPECT_EQ(calls(), "") << "it went on to set up or build";

    const Outcome shipped = release({"--targets", "linux", "--with-untracked-resources"});

    EXPECT_EQ(shipped.exit_code, 0) << shipped.err;
    EXPECT_NE(shipped.err.find("release: note: the clone has uncommitted changes or untracked files"),
              std::string::npos)
        << shipped.err;
    const std::string listing = tar_listing(dist() / "app-0.1.0" / "app-0.1.0-Linux-x86_64.tar.gz");
    for (const char* file : {"tracked.png", ".env.local", "new.png", "levels/draft.txt"}) {
        EXPECT_NE(listing.find(" app-0.1.0-Linux-x86_64/bin/resources/" + std::string(file) + "\n"), std::string::npos)
            << file << " is not in\n"
            << listing;
    }
}

// What a folder holds, by name.
std::set<std::string> entries_of(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct Kill : NamedRow<Kill> {
    const char* tool;    // the tool the run is killed in
    const char* pause;   // where in it the run stops, to be killed
    bool kept_in_place;  // the last release is under its name at the kill
};

class KilledRelease : public Release, public testing::WithParamInterface<Kill> {};

// A release killed while it packs, at any moment, leaves the last release
// whole; the next run clears what it left, even one whose build fails, and
// a run after it makes the new release.
TEST_P(KilledRelease, LeavesTheLastReleaseWholeAndTheNextRunClearsWhatItLeft) {
    commit(root());
    const Outcome first = release({}, {"GAME=old"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const std::string old_sums = whole_release(dist());
    ASSERT_NE(old_sums, "");
    pausing(GetParam().tool, GetParam().pause);
    const fs::path ready = scratch() / "ready";
    Launch killed = release_launch({}, {"GAME=new", "PAUSE=1", "READY=" + ready.string()});
    killed.signals = {SIGKILL};
    killed.ready_file = ready.string();

    const Outcome outcome = run(killed);

    EXPECT_EQ(outcome.signal, SIGKILL) << "it was not killed in " << GetParam().tool << ":\n" << outcome.err;
    if (GetParam().kept_in_place || fs::exists(dist() / "app-0.1.0")) {
        EXPECT_EQ(whole_release(dist()), old_sums) << "the release under its name after the kill";
    }
    const Outcome failed = release({}, {"GAME=new", "BUILD_FAILS=1"});
    EXPECT_EQ(failed.exit_code, 1) << failed.err;
    EXPECT_EQ(whole_release(dist()), old_sums) << "the last release after a failed run";
    EXPECT_EQ(entries_of(dist()), std::set<std::string>{"app-0.1.0"}) << "the killed run's leftovers stayed";
    const Outcome made = release({}, {"GAME=new"});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    const std::string new_sums = whole_release(dist());
    EXPECT_NE(new_sums, "");
    EXPECT_NE(new_sums, old_sums);
    EXPECT_EQ(entries_of(dist()), std::set<std::string>{"app-0.1.0"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledRelease,
    testing::Values(Kill{{"WhileGzipWritesTheLinuxArchive"}, "gzip", "\"$real\" \"$@\" | head -c 64", true},
                    Kill{{"BeforeTheChecksums"}, "sha256sum", "", true},
                    // Once the last release is set aside, before the new one takes its name.
                    Kill{{"InTheSwap"},
                         "mv",
                         "\"$real\" \"$@\" || exit\n[[ \" $* \" == *\" dist/app-0.1.0 \"* ]] || exit 0",
                         false}),
    testing::PrintToStringParamName());

// A run that starts while another packs leaves the other's folder alone:
// both end well, and the release in place is whole, the last one's.
TEST_F(Release, LeavesTheFolderOfARunStillPacking) {
    commit(root());
    pausing("gzip", "");
    const fs::path ready = scratch() / "ready";
    Launch launch = release_launch({}, {"READY=" + ready.string(), "GO=" + (scratch() / "go").string()});
    launch.command.insert(launch.command.begin(), {find_tool("bash"), "-c",
                                                   "PAUSE=1 GAME=first \"$0\" \"$@\" --targets linux & first=$!\n"
                                                   "until [[ -e \"$READY\" ]]; do sleep 0.05; done\n"
                                                   "GAME=second \"$0\" \"$@\" --targets windows; second=$?\n"
                                                   ": >\"$GO\"; wait \"$first\"; echo \"first=$? second=$second\""});

    const Outcome outcome = run(launch);

    EXPECT_EQ(outcome.out, "first=0 second=0\n") << outcome.err;
    EXPECT_EQ(entries_of(dist()), std::set<std::string>{"app-0.1.0"});
    EXPECT_EQ(entries_of(dist() / "app-0.1.0"), (std::set<std::string>{"SHA256SUMS", "app-0.1.0-Linux-x86_64.tar.gz"}));
    EXPECT_NE(whole_release(dist()), "");
}

// dist/ on a file system of 1 MB, which the last release fits and a new
// Linux archive of 4 MB does not: the release stops, saying where, and
// leaves the last one as it was and no broken archive.
TEST_F(Release, OntoAFullDiskStopsSayingWhereAndKeepsTheLastRelease) {
    Launch probe;
    probe.command = {UNSHARE_PATH, "--mount", "true"};
    if (run(probe).exit_code != 0) {
        GTEST_SKIP() << "a file system of a set size needs a private mount (root)";
    }
    commit(root());
    fs::create_directories(dist());
    const fs::path before = scratch() / "before";
    const fs::path after = scratch() / "after";
    Launch launch = release_launch({"--targets", "linux"});
    launch.command.insert(launch.command.begin(), {UNSHARE_PATH, "--mount", find_tool("sh"), "-c",
                                                   "dist=$1 before=$2 after=$3\nshift 3\n" + find_tool("mount") +
                                                       " -t tmpfs -o size=1m tmpfs \"$dist\" || exit 99\n"
                                                       "\"$@\" >/dev/null 2>&1 || exit 98\n"
                                                       "cp -a \"$dist\" \"$before\"\n"
                                                       "LARGE=4000000 \"$@\"\nstatus=$?\n"
                                                       "cp -a \"$dist\" \"$after\"\nexit $status",
                                                   "sh", dist().string(), before.string(), after.string()});

    const Outcome outcome = run(launch);

    ASSERT_NE(outcome.exit_code, 99) << outcome.err;
    ASSERT_NE(outcome.exit_code, 98) << "the first release failed";
    EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
    const std::vector<std::string> lines = lines_of(outcome.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "release: could not write app-0.1.0-Linux-x86_64.tar.gz into dist/ (the error is above: is the disk "
              "full?); the release is not made, and dist/app-0.1.0/ is as it was");
    EXPECT_NE(whole_release(before), "");
    EXPECT_EQ(whole_release(after), whole_release(before)) << "the last release after the failed one";
    EXPECT_EQ(entries_of(after), std::set<std::string>{"app-0.1.0"});
}

// Every ELF file of a Linux artifact is held to the glibc floor: one that
// needs a newer version stops the release, naming it and its symbols, and
// no release is made; one within the floor ships.
TEST_F(Release, StopsAtALinuxFileThatNeedsAGlibcNewerThanTheFloor) {
    struct Case {
        const char* version;
        bool ships;
    };
    for (const Case& needed : {Case{"GLIBC_2.2.5", true}, Case{"GLIBC_2.99", false}}) {
        SCOPED_TRACE(needed.version);
        const fs::path folder = scratch() / needed.version;
        const fs::path library = library_needing(folder, needed.version);
        fs::remove_all(dist());

        const Outcome outcome =
            release({"--targets", "linux"}, {"SOURCE_DATE_EPOCH=1700000000", "LIBRARY=" + library.string()});

        if (needed.ships) {
            EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
            EXPECT_NE(whole_release(dist()), "");
            continue;
        }
        EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("build/release-linux/stage/tree/lib/libfixture.so needs GLIBC_2.99 (fmod fmodf), "
                                   "newer than the floor"),
                  std::string::npos)
            << outcome.err;
        EXPECT_NE(outcome.err.find("release: linux: the release would not run on glibc "), std::string::npos)
            << outcome.err;
        EXPECT_FALSE(fs::exists(dist() / "app-0.1.0"));
    }
}

// On a system whose glibc is newer than the floor, the Linux targets are
// built in the floor's Debian system (scripts/floor-root.sh, a stand-in
// here that notes what it runs); the others, and every target on a system
// within the floor, on the system itself.
TEST_F(Release, BuildsTheLinuxTargetsInTheFloorsSystemWhereThisGlibcIsNewer) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "the floor's system needs root, which these tests do not have";
    }
    write_file(
        root() / "scripts" / "floor-root.sh",
        "#!/usr/bin/env bash\necho \"floor-root $1 $2 $3\" >>" + (scratch() / "calls.log").string() + "\nexec \"$@\"\n",
        fs::perms(0755));
    struct Case {
        const char* glibc;
        std::vector<std::pair<std::string, std::string>> in_floor_system;  // each target's preset and release name
    };
    for (const Case& system : {Case{"2.0", {}}, Case{"99.0", {{"release", "linux"}, {"arm64", "linux-arm64"}}}}) {
        SCOPED_TRACE(system.glibc);
        fs::remove(scratch() / "calls.log");

        const Outcome outcome = release({}, {"SOURCE_DATE_EPOCH=1700000000", std::string("GLIBC=") + system.glibc});

        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        std::vector<std::string> expected;
        for (const auto& [preset, name] : system.in_floor_system) {
            expected.push_back("floor-root cmake --preset " + preset);
            expected.push_back("floor-root cmake --build build/release-" + name);
            expected.push_back("floor-root cmake --install build/release-" + name);
        }
        std::vector<std::string> in_floor_system;
        for (const std::string& line : lines_of(read_file((scratch() / "calls.log").string()))) {
            if (line.rfind("floor-root ", 0) == 0) {
                in_floor_system.push_back(line);
            }
        }
        EXPECT_EQ(in_floor_system, expected);
    }
}

}  // namespace
}  // namespace gametest
