// The Windows program as Windows loads it: on a stock Windows with nothing
// beside it, since every DLL it imports comes with Windows, and at a random
// address with data that cannot run; as Explorer shows it, with the game's
// icon, name and version; and as Explorer starts it, with a console window
// beside the game's only when it is built as a console program.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/named_row.hpp"
#include "support/process.hpp"
#include "support/raylib_choice.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
    return text;
}

namespace fs = std::filesystem;

// The program's PE headers, as objdump prints them.
std::string private_headers(const std::string& program = GAME_PATH) {
    Launch objdump;
    objdump.command = {OBJDUMP_PATH, "-p", program};
    const Outcome outcome = run(objdump);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    return outcome.out;
}

TEST(WindowsExe, ImportsSystemDllsOnly) {
    const std::string headers = private_headers();

    constexpr std::string_view marker = "DLL Name: ";
    std::vector<std::string> imports;
    for (const std::string& line : lines_of(headers)) {
        if (const auto at = line.find(marker); at != std::string::npos) {
            imports.push_back(lower(line.substr(at + marker.size())));
        }
    }

    constexpr std::array<std::string_view, 9> system{"advapi32.dll", "gdi32.dll",    "kernel32.dll",
                                                     "msvcrt.dll",   "opengl32.dll", "shell32.dll",
                                                     "user32.dll",   "winmm.dll",    "ole32.dll"};
    EXPECT_NE(std::find(imports.begin(), imports.end(), "kernel32.dll"), imports.end()) << headers;
    for (const std::string& dll : imports) {
        EXPECT_NE(std::find(system.begin(), system.end(), dll), system.end()) << dll << " does not come with Windows";
    }
}

TEST(WindowsExe, LoadsAtARandomAddressWithDataThatCannotRun) {
    const std::string headers = private_headers();

    std::smatch match;
    ASSERT_TRUE(std::regex_search(headers, match, std::regex(R"(DllCharacteristics\s+([0-9a-fA-F]+))"))) << headers;
    const unsigned long flags = std::stoul(match[1], nullptr, 16);
    constexpr unsigned long high_entropy_va = 0x20;
    constexpr unsigned long dynamic_base = 0x40;
    constexpr unsigned long nx_compat = 0x100;
    EXPECT_NE(flags & dynamic_base, 0U) << "no address space layout randomisation";
    EXPECT_NE(flags & high_entropy_va, 0U) << "no 64-bit address space layout randomisation";
    EXPECT_NE(flags & nx_compat, 0U) << "data can run";
}

// The program's resources of a type (a number of Windows' RT_ constants), as wrestool extracts them.
std::string resources_of_type(int type) {
    Launch wrestool;
    wrestool.command = {WRESTOOL_PATH, "--extract", "--raw", "--type=" + std::to_string(type), GAME_PATH};
    const Outcome outcome = run(wrestool);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    return outcome.out;
}

constexpr int icon_type = 3;
constexpr int icon_group_type = 14;
constexpr int version_type = 16;

TEST(WindowsExe, CarriesTheGamesIcon) {
    EXPECT_FALSE(resources_of_type(icon_group_type).empty()) << "no icon for Explorer to show";
    const std::string icon = resources_of_type(icon_type);
    EXPECT_TRUE(icon == read_file(GAME_ICON_PATH))
        << "not the game's own image, " GAME_ICON_PATH ": " << icon.size() << " bytes";
}

// Text as a version resource holds it: UTF-16, little-endian.
std::string utf16(std::string_view text) {
    std::string wide;
    for (const char letter : text) {
        wide += letter;
        wide += '\0';
    }
    return wide;
}

// The value of a key in a version resource's strings: the key ends in a
// NUL and is padded to a multiple of four bytes; the value ends in a NUL.
std::optional<std::string> version_string(const std::string& resource, std::string_view key) {
    const std::string marker = utf16(key) + std::string(2, '\0');
    std::size_t at = resource.find(marker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    at = (at + marker.size() + 3) / 4 * 4;
    std::string value;
    for (; at + 1 < resource.size() && (resource[at] != '\0' || resource[at + 1] != '\0'); at += 2) {
        value += resource[at];
    }
    return value;
}

// A 32-bit little-endian number in the resource, at a byte offset.
std::uint32_t number_at(const std::string& resource, std::size_t at) {
    std::uint32_t number = 0;
    for (std::size_t byte = 0; byte < 4; ++byte) {
        number |= static_cast<std::uint32_t>(static_cast<unsigned char>(resource.at(at + byte))) << (8 * byte);
    }
    return number;
}

TEST(WindowsExe, CarriesTheProjectsNameAndVersion) {
    const std::string resource = resources_of_type(version_type);
    const std::string name = fs::path(GAME_PATH).stem().string();

    for (const auto& [key, value] :
         {std::pair{"ProductName", name}, std::pair{"FileDescription", name},
          std::pair{"ProductVersion", std::string(GAME_VERSION)}, std::pair{"FileVersion", std::string(GAME_VERSION)},
          std::pair{"OriginalFilename", fs::path(GAME_PATH).filename().string()}}) {
        EXPECT_EQ(version_string(resource, key), value) << key;
    }
    // The fixed part's numbers, which Explorer shows as the file's version: 16 bits each, 0 where left out.
    std::array<std::uint32_t, 4> numbers{};
    std::istringstream parts(GAME_VERSION);
    std::string part;
    for (std::size_t index = 0; index < numbers.size() && std::getline(parts, part, '.'); ++index) {
        numbers.at(index) = static_cast<std::uint32_t>(std::stoul(part));
    }
    constexpr std::string_view fixed_signature{"\xbd\x04\xef\xfe", 4};
    const std::size_t fixed = resource.find(fixed_signature);
    ASSERT_NE(fixed, std::string::npos) << "no fixed version information";
    EXPECT_EQ(number_at(resource, fixed + 8), numbers[0] << 16U | numbers[1]);
    EXPECT_EQ(number_at(resource, fixed + 12), numbers[2] << 16U | numbers[3]);
}

// The program built as a GUI program, as a game sets it (WINDOWS_GUI), from
// the same sources and with the suite's own settings and raylib, once for the test program.
std::string gui_program() {
    static const TempDirectory scratch;
    static const std::string program = [] {
        const fs::path build = scratch.path() / "build";
        std::vector<std::string> configure{"-G",
                                           CMAKE_GENERATOR_NAME,
                                           "-S",
                                           PROJECT_ROOT,
                                           "-B",
                                           build.string(),
                                           "--toolchain",
                                           TOOLCHAIN_FILE,
                                           std::string("-DCMAKE_BUILD_TYPE=") + BUILD_TYPE,
                                           std::string("-DWARNINGS_AS_ERRORS=") + WARNINGS_AS_ERRORS,
                                           "-DBUILD_TESTING=OFF",
                                           "-DWINDOWS_GUI=ON"};
        const std::vector<std::string> raylib = raylib_choice();
        configure.insert(configure.end(), raylib.begin(), raylib.end());
        for (const std::vector<std::string>& arguments :
             {configure, std::vector<std::string>{"--build", build.string()}}) {
            Launch cmake;
            cmake.command = {CMAKE_PATH};
            cmake.command.insert(cmake.command.end(), arguments.begin(), arguments.end());
            cmake.own_bound = tool_bound;
            const Outcome outcome = run(cmake);
            if (outcome.exit_code != 0) {
                ADD_FAILURE() << "the GUI build failed" << (outcome.timed_out ? ", " + outcome.stalled : "") << ":\n"
                              << outcome.out << outcome.err;
                return std::string();
            }
        }
        return (build / fs::path(GAME_PATH).filename()).string();
    }();
    return program;
}

struct Linked : NamedRow<Linked> {
    bool gui;               // built with WINDOWS_GUI, or the suite's own console program
    const char* subsystem;  // as objdump names it
    bool console_window;    // whether a console window opens beside the game's
};

class StartedAsExplorerDoes : public testing::TestWithParam<Linked> {};

// wine's start, as Explorer does, gives a console program a console of its
// own, whose window is titled with the program's path; a GUI program gets
// none. Either ends with the program's status, and so does a start from a
// shell, whose output is redirected.
TEST_P(StartedAsExplorerDoes, OpensAConsoleWindowOnlyAsAConsoleProgram) {
    const Linked& linked = GetParam();
    const std::string program = linked.gui ? gui_program() : GAME_PATH;
    ASSERT_FALSE(program.empty());
    std::smatch subsystem;
    const std::string headers = private_headers(program);
    ASSERT_TRUE(std::regex_search(headers, subsystem, std::regex(R"(Subsystem\s+[0-9a-fA-F]+\s+(\(.*\)))"))) << headers;
    EXPECT_EQ(subsystem[1].str(), linked.subsystem);

    std::vector<std::string> launcher = game_command();
    launcher.pop_back();
    const XServer server;
    Launch start;
    start.command = launcher;
    start.command.insert(start.command.end(), {"start", "/wait", "/unix", program});
    start.display = server.display();
    // Closing either window ends the program, so the request waits for the
    // game's window and, for a console program, for its console's: on a
    // loaded machine either may come first.
    start.close_once = {linked.console_window ? 2 : 1};
    const TracedRun traced = run_traced(server, start);
    std::string windows = "top-level windows:";
    int game_windows = 0;
    int console_windows = 0;
    const std::string name = fs::path(program).filename().string();
    for (const TracedWindow& window : traced.top_level_windows) {
        windows += " '" + window.title + "'" + (window.visible() ? " shown" : "") +
                   (window.wm_class.empty() ? "" : " with a class");
        // Wine's own helpers have no class name; the console's title names the program.
        if (window.visible() && !window.wm_class.empty()) {
            ++(lower(window.title).find(lower(name)) == std::string::npos ? game_windows : console_windows);
        }
    }
    EXPECT_EQ(game_windows, 1) << windows;
    EXPECT_EQ(console_windows != 0, linked.console_window) << windows;
    // xtrace ends with a status of its own when wine's processes outlive the program.
    const Outcome started = run(start);
    EXPECT_EQ(started.exit_code, 0) << started.stalled << started.err;

    Launch redirected = start;
    redirected.command = launcher;
    redirected.command.push_back(program);
    // Started from a shell, it has no console window.
    redirected.close_once.shown = 1;
    const Outcome outcome = run(redirected);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.stalled << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, StartedAsExplorerDoes,
                         testing::Values(Linked{{"Console"}, false, "(Windows CUI)", true},
                                         Linked{{"Gui"}, true, "(Windows GUI)", false}),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace gametest
