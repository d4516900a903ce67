// The Windows program as Windows loads it: on a stock Windows with nothing
// beside it, since every DLL it imports comes with Windows, and at a random
// address with data that cannot run.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.hpp"

namespace apptest {
namespace {

// Runs objdump on the built program and checks the text it prints, without starting the program
// itself. Each test gets its own copy of that text from private_headers(): one collects the
// imported DLL names, the other reads the DllCharacteristics bits. Names pass through lower()
// because the list they are compared with is in lower case.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
    return text;
}

// The program's PE headers, as objdump prints them.
std::string private_headers() {
    Launch objdump;
    objdump.command = {OBJDUMP_PATH, "-p", APP_PATH};
    const Outcome outcome = run(objdump);
    // EXPECT, since ASSERT needs a function returning void; after a failure the tests still go on
    // with whatever was printed.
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
    // Without this, an empty import list would pass the loop below unchecked.
    EXPECT_NE(std::find(imports.begin(), imports.end(), "kernel32.dll"), imports.end()) << headers;
    for (const std::string& dll : imports) {
        EXPECT_NE(std::find(system.begin(), system.end(), dll), system.end()) << dll << " does not come with Windows";
    }
}

TEST(WindowsExe, LoadsAtARandomAddressWithDataThatCannotRun) {
    const std::string headers = private_headers();

    std::smatch match;
    // ASSERT stops here when nothing matches, as std::stoul would throw on an empty capture. The
    // match points into headers, which must outlive it.
    ASSERT_TRUE(std::regex_search(headers, match, std::regex(R"(DllCharacteristics\s+([0-9a-fA-F]+))"))) << headers;
    // The digits are hexadecimal: "160" gives 0x100 + 0x40 + 0x20, which passes all three checks,
    // while "140" fails only the high_entropy_va one.
    const unsigned long flags = std::stoul(match[1], nullptr, 16);
    constexpr unsigned long high_entropy_va = 0x20;
    constexpr unsigned long dynamic_base = 0x40;
    constexpr unsigned long nx_compat = 0x100;
    EXPECT_NE(flags & dynamic_base, 0U) << "no address space layout randomisation";
    EXPECT_NE(flags & high_entropy_va, 0U) << "no 64-bit address space layout randomisation";
    EXPECT_NE(flags & nx_compat, 0U) << "data can run";
}

}  // namespace
}  // namespace apptest
