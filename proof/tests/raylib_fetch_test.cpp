// A raylib tree this project cannot build stops the configure with the
// reason, the pinned raylib's cache is whole or fetched again, and a release
// tarball is fetched checked, or the configure stops saying why.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "copied_project.hpp"
#include "support/named_row.hpp"
#include "support/process.hpp"

namespace gametest {
namespace {

// One raylib tree the configure must refuse, and the words it must refuse it with. The row's name
// lives in the NamedRow base, so each row below starts with a name in braces of its own.
struct UnbuildableTree : NamedRow<UnbuildableTree> {
    // Written into the tree's raylib.h as it stands, so a row can also give a line that names no
    // version.
    const char* version_line;  // raylib.h's
    bool bundled_glfw;         // whether src/external/glfw is there
    const char* option;        // one more configure argument, if any
    bool web;                  // built for the web, with an Emscripten whose GLFW declares nothing
    const char* reason;        // what the configure must say
};

// Parent folders are made first, so callers can name a deep path in an empty scratch folder. A
// file already there is replaced, which configure_choosing relies on to rewrite CMakeLists.txt.
// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the next command is launched.
void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// CMake wraps long messages; they are read with the line breaks taken out.
std::string unwrapped(const std::string& message) { return std::regex_replace(message, std::regex(R"(\n\s*)"), " "); }

class Unbuildable : public testing::TestWithParam<UnbuildableTree> {};

// Builds the row's tree in a scratch folder, configures the project against it through
// RAYLIB_SOURCE_DIR, and looks for the row's reason in what CMake wrote to its error stream. A
// nonzero exit alone is not enough, since a configure can fail for many other reasons.
TEST_P(Unbuildable, TreeStopsTheConfigureSayingWhy) {
    const UnbuildableTree& tree = GetParam();
    // A project without targets/web has nothing for GAME_TARGET=web to select, so the web rows are
    // skipped there and do not fail.
    if (tree.web && !std::filesystem::exists(std::filesystem::path(PROJECT_SOURCE_DIR) / "targets" / "web")) {
        GTEST_SKIP() << "the project has no web target";
    }
    const TempDirectory scratch;
    const std::filesystem::path source = scratch.path() / "raylib";
    // The configure is expected to stop, so the tree needs no sources that compile: a project line
    // and a version header are enough.
    write_file(source / "CMakeLists.txt", "cmake_minimum_required(VERSION 3.5)\nproject(raylib C)\n");
    write_file(source / "src" / "raylib.h", std::string(tree.version_line) + "\n");
    // The header is empty because the row only sets whether the tree brings a GLFW of its own.
    // Without it, the configure has to turn to the installed GLFW made below.
    if (tree.bundled_glfw) {
        write_file(source / "src" / "external" / "glfw" / "include" / "GLFW" / "glfw3.h", "");
    }
    // An installed GLFW older than raylib 6.0 takes, whatever this machine has.
    const std::filesystem::path glfw = scratch.path() / "glfw";
    write_file(glfw / "glfw3Config.cmake", "");
    // PACKAGE_VERSION_COMPATIBLE TRUE makes find_package accept this package whatever version is
    // asked for. The refusal then has to come from the project's own look at 3.3.0, the number the
    // expected message repeats.
    write_file(glfw / "glfw3ConfigVersion.cmake", "set(PACKAGE_VERSION 3.3.0)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n");

    Launch configure;
    // glfw3_DIR leads find_package straight to the package made above. The build folder is inside
    // the scratch folder, so no earlier cache entry can change the outcome.
    configure.command = {CMAKE_PATH,
                         "-G",
                         CMAKE_GENERATOR_NAME,
                         "-S",
                         PROJECT_SOURCE_DIR,
                         "-B",
                         (scratch.path() / "build").string(),
                         "-DBUILD_TESTING=OFF",
                         "-Dglfw3_DIR=" + glfw.string(),
                         "-DRAYLIB_SOURCE_DIR=" + source.string()};
    // An empty string would still reach CMake as an argument of its own, so a row without an
    // option adds nothing.
    if (*tree.option != '\0') {
        configure.command.emplace_back(tree.option);
    }
    if (tree.web) {
        const std::filesystem::path emscripten = scratch.path() / "emscripten";
        // A header with nothing in it declares no GLFW function, so the functions that
        // web_glfw_lacks names have to be reported missing, whatever Emscripten this machine has.
        write_file(emscripten / "system" / "include" / "GLFW" / "glfw3.h", "");
        configure.command.insert(configure.command.end(),
                                 {"-DGAME_TARGET=web", "-DEMSCRIPTEN_ROOT_PATH=" + emscripten.string()});
    }
    configure.own_bound = tool_bound;
    const Outcome outcome = run(configure);

    EXPECT_NE(outcome.exit_code, 0) << "the configure went on";
    // CMake can break a line in the middle of the reason, so the search is made in the joined
    // text. A failure prints the text as CMake wrote it.
    const std::string said = unwrapped(outcome.err);
    EXPECT_TRUE(said.find(tree.reason) != std::string::npos) << "no \"" << tree.reason << "\" in:\n" << outcome.err;
}

// The value's quotes are part of the line, and two spaces stand before them, the same form that
// stand_in_release writes. raylib_3_5 also serves as the header of the small tree in the read-only
// cache test.
constexpr const char* raylib_3_5 = "#define RAYLIB_VERSION  \"3.5\"";
constexpr const char* raylib_5_5 = "#define RAYLIB_VERSION  \"5.5\"";
constexpr const char* raylib_6_0 = "#define RAYLIB_VERSION  \"6.0\"";
// Both functions are named in one sentence, with single spaces where CMake may wrap, because the
// text is compared after unwrapped has turned each break and its indent into one space.
constexpr const char* web_glfw_lacks =
    "raylib calls GLFW functions that this Emscripten's GLFW lacks "
    "(glfwSetWindowAttrib, glfwSetWindowContentScaleCallback)";

INSTANTIATE_TEST_SUITE_P(
    Trees, Unbuildable,
    testing::Values(
        UnbuildableTree{{"NoGlfwNewEnough"},
                        raylib_6_0,
                        false,
                        "",
                        false,
                        "raylib 6.0 needs GLFW 3.4 or newer; the installed GLFW is 3.3.0"},
        UnbuildableTree{{"NoGlfwNewEnoughFor55"},
                        raylib_5_5,
                        false,
                        "",
                        false,
                        "raylib 5.5 needs GLFW 3.4 or newer; the installed GLFW is 3.3.0"},
        UnbuildableTree{{"WebGlfwLacking55"}, raylib_5_5, true, "", true, web_glfw_lacks},
        UnbuildableTree{{"WebGlfwLacking60"}, raylib_6_0, true, "", true, web_glfw_lacks},
        UnbuildableTree{
            {"NoVersion"}, "#define RAYLIB_VERSION_MAJOR 6", true, "", false, "which names no raylib version"},
        UnbuildableTree{{"TooOld"},
                        "#define RAYLIB_VERSION  \"2.0\"",
                        true,
                        "",
                        false,
                        "is raylib \"2.0\"; this project builds raylib"},
        UnbuildableTree{{"NewerThanAnyRow"},
                        "#define RAYLIB_VERSION  \"99.0\"",
                        true,
                        "",
                        false,
                        "is raylib \"99.0\"; this project builds raylib"},
        UnbuildableTree{{"LevelNotOffered"},
                        raylib_3_5,
                        true,
                        "-DRAYLIB_OPENGL_VERSION=4.3",
                        false,
                        "RAYLIB_OPENGL_VERSION is \"4.3\", which this project does not build"}),
    testing::PrintToStringParamName());

// A script that fetches the pinned raylib as a configure does, into the
// RAYLIB_CACHE_DIR it is given, with a build directory beside it.
std::filesystem::path write_fetch_script(const std::filesystem::path& directory) {
    std::filesystem::path script = directory / "fetch.cmake";
    // In script mode CMAKE_BINARY_DIR would be the folder CMake was started in, so the script sets
    // it to a build folder beside itself. include(RaylibFetch) finds the module through the
    // CMAKE_MODULE_PATH that the command line gives, so the script does not work without it.
    write_file(script,
               "cmake_minimum_required(VERSION 3.25)\nset(CMAKE_BINARY_DIR \"${CMAKE_CURRENT_LIST_DIR}/build\")\n"
               "include(RaylibFetch)\nraylib_pinned_source(tree)\n");
    return script;
}

// The -D options have to stand before -P, because CMake sets only those variables for the script
// that come ahead of it. Callers that add an option therefore insert it near the front and do not
// append it.
std::vector<std::string> fetch_command(const std::string& cache, const std::string& script) {
    return {CMAKE_PATH, std::string("-DCMAKE_MODULE_PATH=") + PROJECT_SOURCE_DIR + "/cmake",
            "-DRAYLIB_CACHE_DIR=" + cache, "-P", script};
}

// A fetch into scratch's cache with a stand-in for npm, the shell script given.
Launch fetch_with_npm(const std::filesystem::path& scratch, const std::string& npm_script) {
    const std::filesystem::path npm = scratch / "npm";
    // The first line lets the system run the file as a program, and the permissions set next are
    // needed because a file made by a stream is not executable.
    write_file(npm, "#!/bin/sh\n" + npm_script);
    std::filesystem::permissions(npm, std::filesystem::perms::owner_all);
    Launch fetch;
    fetch.command = fetch_command((scratch / "cache").string(), write_fetch_script(scratch).string());
    fetch.command.insert(fetch.command.begin() + 1, "-DNPM_EXECUTABLE=" + npm.string());
    fetch.own_bound = tool_bound;
    return fetch;
}

// Where the cache goes, by the rule the scripts follow too: the environment
// tells it when the option does not. An empty variable counts as unset.
struct CacheRule : NamedRow<CacheRule> {
    const char* raylib_cache_dir;  // the environment's RAYLIB_CACHE_DIR
    const char* xdg_cache_home;
    const char* home;
    const char* option;    // -DRAYLIB_CACHE_DIR's value, if any
    // A value that starts with a slash is a folder and means success; anything else is part of an
    // error message and means the configure must fail.
    const char* expected;  // the cache folder, or what the failure says
};

class CacheFolder : public testing::TestWithParam<CacheRule> {};

// The script only includes the module and prints the folder it settled on, so the rule is tested
// without a fetch, a registry or a cache on disk. Folders such as /r and /x need not exist.
TEST_P(CacheFolder, FollowsTheRuleFromTheOptionOrTheEnvironment) {
    const CacheRule& rule = GetParam();
    const TempDirectory scratch;
    const std::filesystem::path script = scratch.path() / "cache.cmake";
    // A NOTICE goes to the error stream with no prefix, which is why the folder is looked for in
    // outcome.err even when the run succeeds.
    write_file(script, "include(RaylibFetch)\nmessage(NOTICE \"cache: ${RAYLIB_CACHE_DIR}\")\n");
    Launch configure;
    configure.command = {CMAKE_PATH, std::string("-DCMAKE_MODULE_PATH=") + PROJECT_SOURCE_DIR + "/cmake"};
    // An option given as an empty value would not be the same test as no option at all, so it is
    // left out when the row has none.
    if (*rule.option != '\0') {
        configure.command.push_back(std::string("-DRAYLIB_CACHE_DIR=") + rule.option);
    }
    configure.command.insert(configure.command.end(), {"-P", script.string()});
    // All three variables are set in every row, empty ones too, so that the values of whoever runs
    // the tests do not decide the case.
    configure.environment = {std::string("RAYLIB_CACHE_DIR=") + rule.raylib_cache_dir,
                             std::string("XDG_CACHE_HOME=") + rule.xdg_cache_home, std::string("HOME=") + rule.home};
    configure.own_bound = tool_bound;

    const Outcome outcome = run(configure);

    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // a slash. "/x/raylib-starter" gives 0 and takes the first branch; "set RAYLIB_CACHE_DIR to a
    // folder" gives npos and takes the second.
    if (std::string(rule.expected).rfind('/', 0) == 0) {
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        // The line break at the end makes the whole path count. Without it, an expected "/r" would
        // also be found in "/r/raylib-starter".
        EXPECT_NE(outcome.err.find(std::string("cache: ") + rule.expected + "\n"), std::string::npos) << outcome.err;
    } else {
        EXPECT_NE(outcome.exit_code, 0) << outcome.err;
        EXPECT_NE(unwrapped(outcome.err).find(rule.expected), std::string::npos) << outcome.err;
    }
}

// The first three rows take away one source at a time, so each shows which comes next.
// RAYLIB_CACHE_DIR is used as it stands, while the shared folders get a part added: /x becomes
// /x/raylib-starter, and /h becomes /h/.cache/raylib-starter. The fourth sets everything and the
// option wins; the last sets nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, CacheFolder,
    testing::Values(CacheRule{{"EnvironmentFirst"}, "/r", "/x", "/h", "", "/r"},
                    CacheRule{{"ThenXdgCacheHome"}, "", "/x", "/h", "", "/x/raylib-starter"},
                    CacheRule{{"ThenHome"}, "", "", "/h", "", "/h/.cache/raylib-starter"},
                    CacheRule{{"OptionOverEnvironment"}, "/r", "/x", "/h", "/o", "/o"},
                    CacheRule{{"NowhereStopsSayingWhat"}, "", "", "", "", "set RAYLIB_CACHE_DIR to a folder"}),
    testing::PrintToStringParamName());

// One way to spoil a cached tree. The damage is a plain function pointer, so the lambdas in the
// rows can capture nothing and get the file's path as their argument.
struct Damage : NamedRow<Damage> {
    const char* file;  // in the cached tree
    void (*apply)(const std::filesystem::path&);
    const char* reason;  // what the configure must say
};

class DamagedCache : public testing::TestWithParam<Damage> {};

// The cache starts as a copy of this build's, which its configure found whole.
TEST_P(DamagedCache, IsFetchedAgainSayingWhy) {
    const std::filesystem::path built_from = RAYLIB_PINNED_TREE;
    if (built_from.empty()) {
        GTEST_SKIP() << "this build does not use the pinned raylib";
    }
    const Damage& damage = GetParam();
    const TempDirectory scratch;
    const std::filesystem::path cache = scratch.path() / "cache";
    std::filesystem::create_directories(cache);
    // The copy keeps the folder's own name, since the fetch looks for the pinned tree under that
    // name in whatever cache it is given.
    std::filesystem::copy(built_from, cache / built_from.filename(), std::filesystem::copy_options::recursive);
    const std::filesystem::path file = cache / built_from.filename() / damage.file;
    // Read before the damage, so that the file can be compared with it after the fetch has put the
    // tree back.
    const std::string unpacked = read_file(file.string());
    Launch fetch;
    fetch.command = fetch_command(cache.string(), write_fetch_script(scratch.path()).string());
    fetch.own_bound = tool_bound;
    // With no content to compare against, the check after the fetch would prove little, so the
    // case ends here, before anything is damaged.
    ASSERT_FALSE(unpacked.empty()) << file;

    damage.apply(file);
    const Outcome again = run(fetch);

    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_NE(again.err.find(damage.reason), std::string::npos) << "no \"" << damage.reason << "\" in:\n" << again.err;
    EXPECT_NE(again.err.find("fetching it again"), std::string::npos) << again.err;
    // Compared inside EXPECT_TRUE, so a failure names the file; EXPECT_EQ would print both texts
    // of a whole source file.
    EXPECT_TRUE(read_file(file.string()) == unpacked) << file << " is not as it was unpacked";
    // The same command again, now on the repaired cache. Silence on the error stream is the sign
    // that the tree was found whole, because a fetch announces itself there.
    const Outcome whole = run(fetch);
    EXPECT_EQ(whole.exit_code, 0) << whole.err;
    EXPECT_EQ(whole.err, "") << "a whole cache is used as it is";
}

// The rows cover content that changed, content cut off, a file gone, and the manifest itself gone.
// In the last one every source is still as it was, but nothing is left to check it against, so the
// tree has to be fetched again all the same.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedCache,
    testing::Values(Damage{{"EditedFile"},
                           "src/core.c",
                           [](const std::filesystem::path& file) { std::ofstream(file, std::ios::app) << "// edit\n"; },
                           "src/core.c differs from the package"},
                    Damage{{"TruncatedFile"},
                           "src/rlgl.h",
                           [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 100); },
                           "src/rlgl.h differs from the package"},
                    Damage{{"RemovedFile"},
                           "src/raylib.h",
                           [](const std::filesystem::path& file) { std::filesystem::remove(file); },
                           "src/raylib.h is missing"},
                    Damage{{"NoManifest"},
                           ".sha256sums",
                           [](const std::filesystem::path& file) { std::filesystem::remove(file); },
                           ".sha256sums is missing"}),
    testing::PrintToStringParamName());

struct NpmFailure : NamedRow<NpmFailure> {
    // The word CACHE stands for the npm cache folder, whose path is known only once the scratch
    // folder exists.
    const char* says;    // npm's own lines, as a stand-in gives them
    const char* advice;  // what the configure must say to do next
};

class FailedFetch : public testing::TestWithParam<NpmFailure> {};

// What npm said decides the advice: a full disk, or the cache folder the
// fetch gives npm (CACHE here) that it cannot write, is no registry out of reach.
TEST_P(FailedFetch, SaysWhatToDoFromWhatNpmSaid) {
    const TempDirectory scratch;
    // This has to agree with the build folder that write_fetch_script sets, since the fetch makes
    // npm's cache beneath it. If the two differ, the paths in the rows no longer point into the
    // cache the fetch gave npm.
    const std::string npm_cache = (scratch.path() / "build" / "_deps" / "raylib-npm-cache").string();
    const auto in_cache = [&](std::string text) {
        // The search goes on after the inserted path, not inside it, so a path that holds the word
        // CACHE itself cannot make the loop run forever. In "npm error path CACHE/_cacache/tmp"
        // the word is at 15; with a path of 40 characters the next search starts at 55 and finds
        // nothing, as _cacache is in small letters.
        for (std::size_t at = text.find("CACHE"); at != std::string::npos; at = text.find("CACHE", at)) {
            text.replace(at, 5, npm_cache);
            at += npm_cache.size();
        }
        return text;
    };
    const std::string says = in_cache(GetParam().says);
    const Launch fetch = fetch_with_npm(scratch.path(), "printf '%s\\n' '" + says + "' >&2\nexit 1\n");

    const Outcome outcome = run(fetch);

    EXPECT_NE(outcome.exit_code, 0);
    // Both sides are unwrapped, because a row can hold line breaks of its own. npm's words have to
    // reach the user along with the advice.
    EXPECT_NE(unwrapped(outcome.err).find(unwrapped(says)), std::string::npos) << outcome.err;
    EXPECT_NE(unwrapped(outcome.err).find(in_cache(GetParam().advice)), std::string::npos) << outcome.err;
}

// The third and fourth rows both name a path inside npm's cache. In the third it is only where the
// log was written, so the advice must still be about the registry; in the fourth it comes with
// EACCES and is what npm could not use. A check for the path alone would mix them up. The registry
// advice is compared up to the @, so the pinned version can change without touching these rows.
INSTANTIATE_TEST_SUITE_P(Npm, FailedFetch,
                         testing::Values(NpmFailure{{"FullDisk"},
                                                    "npm ERR! nospc ENOSPC: no space left on device, write",
                                                    "Make room on the disk that holds"},
                                         NpmFailure{{"NoRegistry"},
                                                    "npm ERR! code ENOTFOUND",
                                                    "Check that npm reaches its registry: npm view raylib@"},
                                         NpmFailure{{"NoRegistryItsLogInTheCache"},
                                                    "npm error code ENOTFOUND\nnpm error A complete log of this run "
                                                    "can be found in: CACHE/_logs/0-debug-0.log",
                                                    "Check that npm reaches its registry: npm view raylib@"},
                                         NpmFailure{{"OwnCacheNotWritable"},
                                                    "npm error code EACCES\nnpm error syscall mkdir\n"
                                                    "npm error path CACHE/_cacache/tmp",
                                                    "npm could not use the cache folder the fetch gives it, CACHE, "
                                                    "the one in its path above"}),
                         testing::PrintToStringParamName());

// Whether this user can give a command file systems of its own (root can).
bool private_mounts() {
    // Tries what the tests need and does not ask who the user is: a container's root may be
    // refused as well. The command true does nothing, so a zero exit means the mount namespace was
    // granted.
    Launch probe;
    probe.command = {UNSHARE_PATH, "--mount", "true"};
    return run(probe).exit_code == 0;
}

// The command, run with the folder read-only: root writes past any
// permissions, so the folder is mounted read-only, for the command alone.
Launch read_only(const std::filesystem::path& folder, const std::vector<std::string>& command) {
    // In the script $1 is the folder; shift drops it, and exec replaces the shell with the
    // command, so the exit code is the command's own. Exit code 99 is kept for a mount that
    // failed, and the tests check for it first so that it is not taken for the command's answer.
    const std::string mount_then_run = "mount --bind -o ro \"$1\" \"$1\" || exit 99\nshift\nexec \"$@\"";
    Launch launch;
    // The word after the script becomes $0, so the second "sh" is a placeholder that lets the
    // folder arrive as $1. The mount lives in the namespace that unshare makes and is gone when
    // the command ends, so the test itself can still write to the folder and delete it.
    launch.command = {UNSHARE_PATH, "--mount", "sh", "-c", mount_then_run, "sh", folder.string()};
    launch.command.insert(launch.command.end(), command.begin(), command.end());
    launch.own_bound = tool_bound;
    return launch;
}

// A cache that holds a whole tree is used as it is, even where it cannot be
// written, as when it is shared read-only: nothing is written there. The
// tree is a small stand-in for raylib's, with its manifest.
TEST(RaylibCache, AReadOnlyCacheThatHoldsAWholeTreeIsUsedAsItIs) {
    const std::filesystem::path pinned = RAYLIB_PINNED_TREE;
    if (pinned.empty()) {
        GTEST_SKIP() << "this build does not use the pinned raylib";
    }
    if (!private_mounts()) {
        GTEST_SKIP() << "a read-only folder for root needs a private mount";
    }
    const TempDirectory scratch;
    const std::filesystem::path cache = scratch.path() / "cache";
    const std::filesystem::path tree = cache / pinned.filename();
    // Its files, and the manifest of their SHA-256 that a whole tree holds.
    const std::vector<std::pair<std::string, std::string>> files{
        {"CMakeLists.txt",
         "cmake_minimum_required(VERSION 3.5)\nproject(raylib C)\ninstall(FILES src/raylib.h DESTINATION include)\n"},
        {"src/raylib.h", std::string(raylib_3_5) + "\n"},
        {"src/external/glfw/include/GLFW/glfw3.h", ""}};
    // The command runs inside the tree and gets relative names, because sha256sum prints each name
    // as it was given and the manifest must name files from the tree's root.
    Launch manifest;
    manifest.command = {CMAKE_PATH, "-E", "chdir", tree.string(), CMAKE_PATH, "-E", "sha256sum"};
    for (const auto& [file, text] : files) {
        write_file(tree / file, text);
        manifest.command.push_back(file);
    }
    // Run only after the loop, when every file is written and named on the command line.
    const Outcome hashed = run(manifest);
    ASSERT_EQ(hashed.exit_code, 0) << hashed.err;
    // Written last, so the manifest does not list itself. From here on the tree counts as whole.
    write_file(tree / ".sha256sums", hashed.out);
    const std::filesystem::path build = scratch.path() / "build";

    // The build folder lies outside the cache, which is read-only here. RAYLIB_USE_INSTALLED=OFF
    // keeps a raylib installed on this machine from being taken, which would leave the cache
    // untested.
    const Outcome configure = run(read_only(
        cache, {CMAKE_PATH, "-G", CMAKE_GENERATOR_NAME, "-S", PROJECT_SOURCE_DIR, "-B", build.string(),
                "-DBUILD_TESTING=OFF", "-DRAYLIB_USE_INSTALLED=OFF", "-DRAYLIB_CACHE_DIR=" + cache.string()}));
    // A failed mount says nothing about the project, so it ends the test before the other checks.
    ASSERT_NE(configure.exit_code, 99) << configure.err;
    EXPECT_EQ(configure.exit_code, 0) << configure.err;
    // Each read_only launch has a mount of its own, so the build is wrapped again; the one made
    // for the configure is already gone.
    const Outcome built = run(read_only(cache, {CMAKE_PATH, "--build", build.string(), "--target", "raylib_build"}));

    EXPECT_EQ(built.exit_code, 0) << built.out << built.err;
    EXPECT_NE(configure.out.find("from the pinned source"), std::string::npos) << configure.out;
    EXPECT_NE(built.out.find("raylib: built in "), std::string::npos) << "the build did not finish:\n" << built.out;
    std::vector<std::string> cached;
    for (const auto& entry : std::filesystem::directory_iterator(cache)) {
        cached.push_back(entry.path().filename().string());
    }
    // The tree must be the only entry, hidden ones included, so a staging folder or a lock file
    // would show up here. With one name expected, the order in which the iterator gives entries
    // does not matter.
    EXPECT_EQ(cached, std::vector<std::string>{pinned.filename().string()});
}

// With no cache folder named, the cache goes in the home folder; one that
// cannot be written stops the fetch, naming the folder and what moves it.
TEST(RaylibCache, AReadOnlyHomeStopsTheFetchNamingTheCacheFolderAndTheVariableThatMovesIt) {
    if (!private_mounts()) {
        GTEST_SKIP() << "a read-only folder for root needs a private mount";
    }
    const TempDirectory scratch;
    const std::filesystem::path home = scratch.path() / "home";
    std::filesystem::create_directories(home);
    // The command is written out and not taken from fetch_command, because that one always passes
    // RAYLIB_CACHE_DIR, and here the folder has to follow from HOME. The script and its build
    // folder are outside home and stay writable.
    Launch fetch = read_only(home, {CMAKE_PATH, std::string("-DCMAKE_MODULE_PATH=") + PROJECT_SOURCE_DIR + "/cmake",
                                    "-P", write_fetch_script(scratch.path()).string()});
    // The two variables that come before HOME in the rule are emptied, so the cache lands in
    // home/.cache/raylib-starter, inside the read-only mount.
    fetch.environment = {"HOME=" + home.string(), "RAYLIB_CACHE_DIR=", "XDG_CACHE_HOME="};

    const Outcome outcome = run(fetch);

    ASSERT_NE(outcome.exit_code, 99) << outcome.err;
    EXPECT_NE(outcome.exit_code, 0);
    const std::string said = unwrapped(outcome.err);
    EXPECT_NE(
        said.find("raylib's cache folder, " + (home / ".cache" / "raylib-starter").string() + ", cannot be written"),
        std::string::npos)
        << outcome.err;
    EXPECT_NE(said.find("set the environment variable RAYLIB_CACHE_DIR"), std::string::npos) << outcome.err;
}

// A fetch cut short leaves its staging folder; the next fetch removes one
// that is old, and leaves one that another configure may be filling now.
TEST(RaylibCache, AFetchRemovesWhatAFetchCutShortLeftBehind) {
    const TempDirectory scratch;
    const std::filesystem::path cache = scratch.path() / "cache";
    const std::filesystem::path old = cache / ".fetch-cut-short";
    const std::filesystem::path current = cache / ".fetch-in-progress";
    std::filesystem::create_directories(old);
    std::filesystem::create_directories(current);
    // Only the times tell the two folders apart: this one is set an hour back, and the other keeps
    // the moment it was made. Nothing is put into the old folder afterwards, since a new entry
    // would bring its time up to now.
    std::filesystem::last_write_time(old, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // npm fails at once, so that the case needs no registry.
    const std::filesystem::path npm = scratch.path() / "npm";
    write_file(npm, "#!/bin/sh\nexit 1\n");
    std::filesystem::permissions(npm, std::filesystem::perms::owner_all);
    Launch fetch;
    fetch.command = fetch_command(cache.string(), write_fetch_script(scratch.path()).string());
    fetch.command.insert(fetch.command.begin() + 1, "-DNPM_EXECUTABLE=" + npm.string());
    fetch.own_bound = tool_bound;

    const Outcome outcome = run(fetch);

    // The fetch still fails, as npm does, so the clearing of old folders must not depend on a
    // fetch that succeeds.
    EXPECT_NE(outcome.exit_code, 0);
    EXPECT_FALSE(std::filesystem::exists(old)) << "the old staging folder stayed";
    EXPECT_TRUE(std::filesystem::exists(current)) << "a staging folder in use went";
}

// The package's tarball fits on a 40 MB file system and its unpacked tree
// does not. The private mount goes when the shell that made it ends.
TEST(RaylibCache, FullDiskFailsTheFetchSayingSoAndLeavesNothingBehind) {
    if (!private_mounts()) {
        GTEST_SKIP() << "a file system of a set size needs a private mount (root)";
    }
    const TempDirectory scratch;
    const std::filesystem::path cache = scratch.path() / "cache";
    std::filesystem::create_directories(cache);
    // The shell mounts its first argument and runs the rest, the fetch, twice.
    Launch full;
    // Runs the fetch twice in one mount. The first run has 40 MB and must fail; if it succeeds the
    // shell exits with 98. What it left is listed, the file system grows to 100 MB, and exec runs
    // the fetch again, so the shell's exit code is then the second fetch's. A failed mount gives
    // 99. The log and the list go to the scratch folder, outside the mount, because the cache's
    // content vanishes with the namespace.
    full.command = {UNSHARE_PATH,
                    "--mount",
                    "sh",
                    "-c",
                    "cache=$1 scratch=$2\n"
                    "shift 2\n"
                    "mount -t tmpfs -o size=40m tmpfs \"$cache\" || exit 99\n"
                    "\"$@\" >\"$scratch/full.log\" 2>&1 && exit 98\n"
                    "ls -A \"$cache\" >\"$scratch/left.txt\"\n"
                    "mount -o remount,size=100m \"$cache\" || exit 99\n"
                    "exec \"$@\"",
                    "sh",
                    cache.string(),
                    scratch.path().string()};
    // The fetch's words come after the cache and the scratch folder, so that shift 2 leaves
    // exactly them in "$@" for both runs.
    for (const std::string& word : fetch_command(cache.string(), write_fetch_script(scratch.path()).string())) {
        full.command.push_back(word);
    }
    full.own_bound = tool_bound;

    const Outcome outcome = run(full);

    // The codes are checked from the outside in: 99 means the test never got its file system, 98
    // that the first fetch did not fail, and 0 that the second one succeeded.
    ASSERT_NE(outcome.exit_code, 99) << outcome.err;
    const std::string full_log = read_file((scratch.path() / "full.log").string());
    EXPECT_NE(outcome.exit_code, 98) << "the fetch onto a full disk reported success:\n" << full_log;
    EXPECT_NE(unwrapped(full_log).find("Is its file system full?"), std::string::npos) << full_log;
    // ls -A also lists names that begin with a dot, so a staging folder such as .fetch-cut-short
    // would be seen.
    EXPECT_EQ(read_file((scratch.path() / "left.txt").string()), "") << "left in the cache after the failed fetch";
    EXPECT_EQ(outcome.exit_code, 0) << "with room, the fetch failed:\n" << outcome.err;
}

// A tarball laid out as raylib's release of the version, with a stand-in
// for raylib whose build makes a small shared library, and its SHA-256.
struct Tarball {
    std::filesystem::path path;
    // Stays empty when packing fails, so tests compare its size with 64, the number of hex digits
    // in a SHA-256, before they rely on it.
    std::string sha256;
};

Tarball stand_in_release(const std::filesystem::path& directory, const std::string& version) {
    // The tree gets a folder named after the release, because the tarball's entries are to start
    // with that name, as in raylib-5.5/src/raylib.h.
    const std::filesystem::path tree = directory / "stand-in" / ("raylib-" + version);
    write_file(tree / "CMakeLists.txt",
               "cmake_minimum_required(VERSION 3.5)\nproject(raylib C)\nadd_library(raylib SHARED src/raylib.c)\n"
               "install(TARGETS raylib LIBRARY DESTINATION lib)\ninstall(FILES src/raylib.h DESTINATION include)\n");
    write_file(tree / "src" / "raylib.h", "#define RAYLIB_VERSION  \"" + version + "\"\n");
    write_file(tree / "src" / "raylib.c", "int stand_in(void) { return 0; }\n");
    write_file(tree / "src" / "external" / "glfw" / "include" / "GLFW" / "glfw3.h", "");
    for (const char* part : {"CMakeOptions.txt", "cmake/raylib-config.cmake", "raylib.pc.in", "LICENSE", "README.md"}) {
        write_file(tree / part, "");
    }
    Tarball tarball{directory / ("raylib-" + version + ".tar.gz"), ""};
    Launch pack;
    // tar runs from the folder above the tree and is given the tree's bare name, so the scratch
    // folder's path does not get into the archive. The tarball's own path is written in full,
    // because the working folder changes.
    pack.command = {CMAKE_PATH, "-E",  "chdir", tree.parent_path().string(), CMAKE_PATH,
                    "-E",       "tar", "czf",   tarball.path.string(),       tree.filename().string()};
    pack.own_bound = tool_bound;
    Launch hash;
    hash.command = {CMAKE_PATH, "-E", "sha256sum", tarball.path.string()};
    hash.own_bound = tool_bound;
    if (run(pack).exit_code == 0) {
        // sha256sum prints the hash, then spaces and the file's name, so the first 64 characters
        // are the hash.
        tarball.sha256 = run(hash).out.substr(0, 64);
    }
    return tarball;
}

// A web server on the loopback that answers one request with the head of a
// body it announces whole, then hangs up: a download cut short.
class CutShortServer {
public:
    // The address starts zeroed, so the port asked for is 0 and the system picks a free one;
    // getsockname then tells which. The socket listens before the constructor returns, so a client
    // that connects before the thread reaches accept waits in the queue. SOCK_CLOEXEC keeps the
    // commands the test launches from inheriting the socket.
    CutShortServer() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (fd_ == -1 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(fd_, 1) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            // errno is saved first because close can change it. The descriptor is closed here
            // since a destructor does not run for an object whose constructor threw.
            const int error = errno;
            close(fd_);
            throw std::system_error(error, std::generic_category(), "a server on the loopback");
        }
        port_ = ntohs(address.sin_port);
        // Started last, when the descriptor and the port are settled and nothing more can throw
        // over the socket.
        server_ = std::thread([this] { serve(); });
    }
    ~CutShortServer() {
        // Ends a wait for a request that never came.
        shutdown(fd_, SHUT_RDWR);
        server_.join();
        // Closed only after the thread has ended. Closed earlier, the descriptor's number could be
        // given to another file while serve still uses it.
        close(fd_);
    }
    // The thread holds a pointer to this object and the destructor closes the descriptor, so the
    // server can be neither copied nor moved.
    CutShortServer(const CutShortServer&) = delete;
    CutShortServer& operator=(const CutShortServer&) = delete;
    CutShortServer(CutShortServer&&) = delete;
    CutShortServer& operator=(CutShortServer&&) = delete;

    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/raylib.tar.gz"; }

private:
    // Runs on the server's thread and handles a single connection. It touches only fd_, which does
    // not change while the thread runs, so it needs no lock.
    void serve() const {
        // Waits for the test's one client. When the destructor shuts the socket down, accept fails
        // and the thread ends without having served anything, as happens in the cases that use
        // another address.
        const int client = accept(fd_, nullptr, nullptr);
        if (client == -1) {
            return;
        }
        std::string request;
        std::array<char, 1024> buffer{};
        // The request's head is read up to its blank line before the answer goes out, because
        // closing a socket with unread data can reset the connection and lose the answer. The
        // search covers all that was read so far, since the blank line can be split over two
        // reads.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = read(client, buffer.data(), buffer.size());
            if (got <= 0) {
                break;
            }
            request.append(buffer.data(), static_cast<std::size_t>(got));
        }
        // The head announces 100000 bytes and 1000 follow, so the client is 99000 short when the
        // connection closes. It has had a good status and part of a body, which is a different
        // failure from not reaching a server.
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + std::string(1000, 'x');
        write(client, answer.data(), answer.size());
        close(client);
    }

    int fd_;
    std::uint16_t port_ = 0;
    std::thread server_;
};

// A loopback address where nothing listens: a port the system gave out, let go.
std::string unreachable_url() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // The checks run left to right: bind needs a valid socket, and getsockname can report the
    // chosen port only after bind. The socket never listens, so a connection to the port is
    // refused.
    const bool bound = fd != -1 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    // Kept for the exception below, because close can change errno. The port's number stays in
    // address after the socket is gone.
    const int error = errno;
    close(fd);
    if (!bound) {
        throw std::system_error(error, std::generic_category(), "a port on the loopback");
    }
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/raylib.tar.gz";
}

// The pinned package comes straight from the registry npm is set to, and
// through npm pack where that address gives nothing. The stand-in for npm
// answers one of the two as the real npm does and fails the other.
struct RegistryRoute : NamedRow<RegistryRoute> {
    const char* config;  // the stand-in's answer to npm config
    const char* pack;    // to npm pack
    bool through_pack;   // whether the fetch must have taken npm pack
};

class PinnedFetch : public testing::TestWithParam<RegistryRoute> {};

TEST_P(PinnedFetch, ComesFromTheRegistryEitherWay) {
    const RegistryRoute& route = GetParam();
    const TempDirectory scratch;
    std::string config = route.config;
    const std::size_t at = config.find("UNREACHABLE");
    // The address holds a port known only at run time, so the row carries the word UNREACHABLE, 11
    // letters long, and it is replaced here.
    if (at != std::string::npos) {
        config.replace(at, 11, unreachable_url());
    }
    const Launch fetch = fetch_with_npm(
        scratch.path(), "case \"$1\" in\nconfig) " + config + " ;;\npack) " + route.pack + " ;;\nesac\n");

    const Outcome outcome = run(fetch);

    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    // Compared as two truth values, so the check works both ways: a row that must not need npm
    // pack fails if the message appears, and the other fails if it does not.
    EXPECT_EQ(outcome.err.find("fetching with npm pack") != std::string::npos, route.through_pack) << outcome.err;
    EXPECT_NE(outcome.err.find("raylib: fetched in"), std::string::npos) << outcome.err;
    // A second run checks the cached tree against its manifest and is silent only if it is whole,
    // so this tests the first fetch's result without listing files here.
    EXPECT_EQ(run(fetch).err, "") << "the tree fetched is not whole";
}

// In the first row npm tells the real registry and npm pack fails, so success proves the direct
// way. In the second the address given refuses connections and npm pack is real, so success proves
// the fallback.
INSTANTIATE_TEST_SUITE_P(
    Routes, PinnedFetch,
    testing::Values(
        RegistryRoute{{"FromTheRegistrysAddress"}, "exec npm \"$@\"", "echo 'npm pack was run' >&2; exit 1", false},
        RegistryRoute{{"ThroughNpmPackWhereTheAddressGivesNothing"}, "echo UNREACHABLE", "exec npm \"$@\"", true}),
    testing::PrintToStringParamName());

// Fetches a release tarball as a configure does, with the mirror given and
// none from the environment.
Launch release_fetch(const std::filesystem::path& directory, const std::string& version, const std::string& url,
                     const std::string& sha256) {
    const std::filesystem::path script = directory / "release.cmake";
    write_file(script,
               "cmake_minimum_required(VERSION 3.25)\nset(CMAKE_BINARY_DIR \"${CMAKE_CURRENT_LIST_DIR}/build\")\n"
               "include(RaylibFetch)\nraylib_release_source(" +
                   version + " tree origin)\n");
    Launch fetch;
    // The address and the hash are always passed, even empty: NoHashKnown depends on an empty
    // RAYLIB_SHA256 reaching the script as no hash at all. The options stand before -P so that the
    // script sees them.
    fetch.command = {CMAKE_PATH,
                     std::string("-DCMAKE_MODULE_PATH=") + PROJECT_SOURCE_DIR + "/cmake",
                     "-DRAYLIB_CACHE_DIR=" + (directory / "cache").string(),
                     "-DRAYLIB_URL=" + url,
                     "-DRAYLIB_SHA256=" + sha256,
                     "-P",
                     script.string()};
    fetch.environment = {"RAYLIB_URL=", "RAYLIB_SHA256="};
    fetch.own_bound = tool_bound;
    return fetch;
}

// What the cache holds, one name a line.
std::string cache_entries(const std::filesystem::path& cache) {
    // A cache folder that was never made and one that is empty both give an empty string, since
    // either way nothing was left. Names come in no set order, so callers compare with at most
    // one.
    std::string entries;
    if (std::filesystem::exists(cache)) {
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(cache)) {
            entries += entry.path().filename().string() + "\n";
        }
    }
    return entries;
}

enum class Address : std::uint8_t { Tarball, MissingFile, NoServer, CutShort };
// Which hash goes with it: the tarball's own, one that does not match, or none.
enum class Hash : std::uint8_t { Tarball, Wrong, None };

struct ReleaseFailure : NamedRow<ReleaseFailure> {
    const char* version;
    Address address;     // where RAYLIB_URL leads
    Hash hash;           // what RAYLIB_SHA256 is
    const char* reason;  // what the configure must say
    const char* advice;  // what it must say to do
};

class FailedRelease : public testing::TestWithParam<ReleaseFailure> {};

// Makes a good tarball each time and then spoils only what the row names, its address or its hash,
// so that the message can be traced to one cause. Whatever the cause, the cache has to end up
// empty.
TEST_P(FailedRelease, StopsTheConfigureSayingWhyAndLeavesNothingInTheCache) {
    const ReleaseFailure& failure = GetParam();
    const TempDirectory scratch;
    const Tarball tarball = stand_in_release(scratch.path(), failure.version);
    ASSERT_EQ(tarball.sha256.size(), 64U) << "no stand-in tarball";
    // Started in every case though only CutShort sends it a request; otherwise its destructor ends
    // the wait.
    const CutShortServer server;
    std::string url = "file://" + tarball.path.string();
    if (failure.address == Address::MissingFile) {
        url = "file://" + (scratch.path() / "none.tar.gz").string();
    } else if (failure.address == Address::NoServer) {
        url = unreachable_url();
    } else if (failure.address == Address::CutShort) {
        url = server.url();
    }
    // As long as a real SHA-256 and made of valid digits, so it is refused for not matching and
    // not for its form.
    const std::string wrong(64, '0');
    const std::string sha256 = failure.hash == Hash::Tarball ? tarball.sha256
                               : failure.hash == Hash::Wrong ? wrong
                                                             : "";

    const Outcome outcome = run(release_fetch(scratch.path(), failure.version, url, sha256));

    EXPECT_NE(outcome.exit_code, 0) << outcome.err;
    const std::string said = unwrapped(outcome.err);
    EXPECT_NE(said.find(failure.reason), std::string::npos) << "no \"" << failure.reason << "\" in:\n" << outcome.err;
    EXPECT_NE(said.find(failure.advice), std::string::npos) << "no \"" << failure.advice << "\" in:\n" << outcome.err;
    // A mismatch must show both hashes, the one asked for and the one the file has, so that the
    // user can compare them with a source of their own.
    if (failure.hash == Hash::Wrong) {
        EXPECT_NE(said.find("expected " + wrong), std::string::npos) << outcome.err;
        EXPECT_NE(said.find(tarball.sha256), std::string::npos) << "the tarball's own hash is not named";
    }
    // A download that failed or did not match must not stay behind, where a later configure could
    // take it for a whole tree.
    EXPECT_EQ(cache_entries(scratch.path() / "cache"), "") << "left in the cache";
}

// The file name in the advice carries the version, so this text fits only rows that fetch 5.5.
constexpr const char* name_a_mirror =
    "name a mirror of the tarball or a copy of it on this machine with "
    "-DRAYLIB_URL=<address, or file:///path/to/raylib-5.5.tar.gz>";

// The three rows with a bad address carry the right hash, so only the address can be at fault.
// CutShort has a reason of its own because its server was reached. NoHashKnown has a tarball
// within reach and still must stop, as there is nothing to check it against.
INSTANTIATE_TEST_SUITE_P(
    Releases, FailedRelease,
    testing::Values(
        ReleaseFailure{{"WrongHash"},
                       "5.5",
                       Address::Tarball,
                       Hash::Wrong,
                       "does not have the SHA-256 that RAYLIB_SHA256 names, so nothing of it is unpacked",
                       "Fetch it again from raylib's own address or a mirror you trust"},
        ReleaseFailure{{"MissingFile"}, "5.5", Address::MissingFile, Hash::Tarball, "cannot be reached", name_a_mirror},
        ReleaseFailure{{"NoServer"}, "5.5", Address::NoServer, Hash::Tarball, "cannot be reached", name_a_mirror},
        ReleaseFailure{
            {"CutShort"}, "5.5", Address::CutShort, Hash::Tarball, "could not be fetched whole", name_a_mirror},
        ReleaseFailure{{"NoHashKnown"},
                       "6.0",
                       Address::Tarball,
                       Hash::None,
                       "has no SHA-256 known here",
                       "name the SHA-256 of a copy you trust with -DRAYLIB_SHA256=<hash>"}),
    testing::PrintToStringParamName());

// The tree is kept by its tarball's hash: the next fetch of the same one
// reads nothing from the address, which is gone by then.
TEST(RaylibRelease, ASecondFetchUsesTheCacheWithoutFetching) {
    const TempDirectory scratch;
    const Tarball tarball = stand_in_release(scratch.path(), "5.5");
    ASSERT_EQ(tarball.sha256.size(), 64U) << "no stand-in tarball";
    // One launch serves both runs, so the script, the cache folder, the address and the hash are
    // the same and only the cache's content differs.
    const Launch fetch = release_fetch(scratch.path(), "5.5", "file://" + tarball.path.string(), tarball.sha256);

    const Outcome first = run(fetch);
    // With the file gone, a second run that went to the address at all would fail.
    std::filesystem::remove(tarball.path);
    const Outcome second = run(fetch);

    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_NE(first.err.find("fetching raylib 5.5's release tarball"), std::string::npos) << first.err;
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(second.err, "") << "the cached tree was fetched again";
    // The folder's name is the version and the first 12 digits of the tarball's hash, so another
    // tarball of the same version gets a folder of its own. No staging folder may be left beside
    // it.
    EXPECT_EQ(cache_entries(scratch.path() / "cache"), "raylib-5.5-" + tarball.sha256.substr(0, 12) + "\n");
}

// A copy of the project whose line chooses a version, configured with a
// stand-in release of another (or the same) version as its mirror.
class ChosenInTheLine : public CopiedProject {
protected:
    Outcome configure_choosing(const std::string& chosen, const std::string& released,
                               const std::vector<std::string>& options = {}) {
        const std::filesystem::path lists = source_ / "CMakeLists.txt";
        const std::string text = read_file(lists.string());
        // The line breaks at both ends tie the match to a whole line that starts at the margin,
        // and [^)\n]* keeps it from running past the bracket or into the next line. The
        // replacement has to put both line breaks back.
        const std::regex line(R"(\nset\(RAYLIB_VERSION [^)\n]*\)\n)");
        // Reported with ADD_FAILURE because the ASSERT macros return nothing and cannot be used in
        // a function that returns a value. If the project's line changes its form, the tests fail
        // here with that reason.
        if (!std::regex_search(text, line)) {
            ADD_FAILURE() << "no RAYLIB_VERSION line in " << lists;
            return {};
        }
        write_file(lists, std::regex_replace(text, line, "\nset(RAYLIB_VERSION " + chosen + ")\n",
                                             std::regex_constants::format_first_only));
        tarball_ = stand_in_release(scratch_.path(), released);
        // An installed GLFW older than raylib 5.5 takes, whatever this machine has.
        const std::filesystem::path glfw = scratch_.path() / "glfw";
        write_file(glfw / "glfw3Config.cmake", "");
        write_file(glfw / "glfw3ConfigVersion.cmake",
                   "set(PACKAGE_VERSION 3.3.0)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n");
        std::vector<std::string> arguments{"-DBUILD_TESTING=OFF",
                                           "-Dglfw3_DIR=" + glfw.string(),
                                           "-DRAYLIB_SOURCE_DIR=",
                                           "-DRAYLIB_USE_INSTALLED=ON",
                                           "-DRAYLIB_CACHE_DIR=" + (scratch_.path() / "cache").string(),
                                           "-DRAYLIB_URL=file://" + tarball_.path.string(),
                                           "-DRAYLIB_SHA256=" + tarball_.sha256};
        // CMake lets the last -D for a variable win, so a caller can also override one of the
        // settings above.
        arguments.insert(arguments.end(), options.begin(), options.end());
        return configure(arguments);
    }

    // Kept after the configure so that a test can look for the tarball's hash in the output. It is
    // filled only once configure_choosing has found the version line.
    Tarball tarball_;
};

// The line chooses raylib 5.5, which a mirror on this machine gives: the
// stand-in is what the configure says it builds, and builds. An installed
// raylib of another version is passed over.
TEST_F(ChosenInTheLine, VersionBuildsFromAMirrorOverAnInstalledRaylibOfAnother) {
    const std::filesystem::path installed = scratch_.path() / "installed";
    write_file(installed / "libraylib.so", "");
    write_file(installed / "raylib-config.cmake",
               "add_library(raylib SHARED IMPORTED)\nset_target_properties(raylib PROPERTIES IMPORTED_LOCATION "
               "\"${CMAKE_CURRENT_LIST_DIR}/libraylib.so\")\n");
    // This package also claims to fit any version asked for, so find_package takes it and passing
    // it over is left to the project, which has to see that 6.0.0 is not the 5.5 chosen.
    write_file(installed / "raylib-config-version.cmake",
               "set(PACKAGE_VERSION 6.0.0)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n");

    const Outcome configured = configure_choosing("5.5", "5.5", {"-Draylib_DIR=" + installed.string()});

    ASSERT_EQ(configured.exit_code, 0) << configured.err;
    EXPECT_NE(configured.out.find("-- raylib: 5.5, built here as a shared library"), std::string::npos)
        << configured.out;
    EXPECT_NE(configured.out.find("from a tarball of raylib 5.5 with SHA-256 " + tarball_.sha256.substr(0, 12)),
              std::string::npos)
        << configured.out;
    Launch build;
    build.command = {CMAKE_PATH, "--build", build_.string(), "--target", "raylib_build"};
    build.own_bound = tool_bound;
    const Outcome built = run(build);

    EXPECT_EQ(built.exit_code, 0) << built.out << built.err;
    EXPECT_TRUE(std::filesystem::exists(build_ / "_deps/raylib/install/lib/libraylib.so")) << built.out;
}

struct RefusedLine : NamedRow<RefusedLine> {
    const char* chosen;    // the line's version
    const char* released;  // the version the mirror's tarball holds
    const char* reason;    // what the configure must say
};

// ChosenInTheLine is already a test fixture, so the parameter comes from WithParamInterface alone;
// TestWithParam would bring in a second testing::Test base.
class RefusedInTheLine : public ChosenInTheLine, public testing::WithParamInterface<RefusedLine> {};

TEST_P(RefusedInTheLine, StopsTheConfigureSayingWhy) {
    const RefusedLine& line = GetParam();

    const Outcome configured = configure_choosing(line.chosen, line.released);

    EXPECT_NE(configured.exit_code, 0) << "the configure went on";
    EXPECT_NE(unwrapped(configured.err).find(line.reason), std::string::npos) << "no \"" << line.reason << "\" in:\n"
                                                                              << configured.err;
}

// In the first row line and tarball agree on 4.0, so the refusal can only be about the choice
// itself. In the second the choice is a good one and the tarball matches its hash, so the mismatch
// must be found from the version in the tarball's raylib.h.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedInTheLine,
    testing::Values(RefusedLine{{"NoSuchVersion"}, "4.0", "4.0", "is \"4.0\"; choose 3.5, the default"},
                    RefusedLine{
                        {"TarballOfAnother"}, "5.5", "6.0", "is raylib 6.0, not the 5.5 that RAYLIB_VERSION chooses"}),
    testing::PrintToStringParamName());

}  // namespace
}  // namespace gametest
