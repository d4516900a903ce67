// The Windows program runs on a stock Windows with nothing beside it: every
// DLL it imports is one that Windows itself provides.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"

namespace apptest {
namespace {

// Runs objdump on the program, picks the imported names out of its text and looks each up in a
// fixed list, in lower case so that KERNEL32.dll matches kernel32.dll.
std::string lower(std::string text) {
    // std::tolower is undefined for most negative values, which a plain char can hold, hence the
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
    return text;
}

TEST(WindowsImports, AreSystemDllsOnly) {
    Launch objdump;
    objdump.command = {OBJDUMP_PATH, "-p", APP_PATH};
    const Outcome outcome = run(objdump);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;

    constexpr std::string_view marker = "DLL Name: ";
    std::vector<std::string> imports;
    for (const std::string& line : lines_of(outcome.out)) {
        if (const auto at = line.find(marker); at != std::string::npos) {
            // The marker is 10 characters long: found at 1, it puts the name from 11 to the line's
            // end.
            imports.push_back(lower(line.substr(at + marker.size())));
        }
    }

    // Entries must be in lower case to match.
    constexpr std::array<std::string_view, 9> system{"advapi32.dll", "gdi32.dll",    "kernel32.dll",
                                                     "msvcrt.dll",   "opengl32.dll", "shell32.dll",
                                                     "user32.dll",   "winmm.dll",    "ole32.dll"};
    // Without this, a dump with no import lines would pass, as the loop below would have nothing
    // to check.
    EXPECT_NE(std::find(imports.begin(), imports.end(), "kernel32.dll"), imports.end()) << outcome.out;
    for (const std::string& dll : imports) {
        EXPECT_NE(std::find(system.begin(), system.end(), dll), system.end()) << dll << " does not come with Windows";
    }
}

}  // namespace
}  // namespace apptest
