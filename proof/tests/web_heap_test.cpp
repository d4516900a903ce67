// A page's heap that the build cannot give (WEB_HEAP) stops the web
// configure before anything is built, saying what it takes.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/named_row.hpp"
#include "support/process.hpp"

namespace gametest {
namespace {

struct Heap : NamedRow<Heap> {
    const char* value;
};

class WebHeap : public testing::TestWithParam<Heap> {};

TEST_P(WebHeap, ThatTheBuildCannotGiveStopsTheConfigure) {
    if (std::string(WEB_TOOLCHAIN_FILE).empty()) {
        GTEST_SKIP() << "no Emscripten to configure a page with";
    }
    const TempDirectory scratch;
    Launch configure;
    configure.command = {CMAKE_PATH,
                         "-G",
                         CMAKE_GENERATOR_NAME,
                         "-S",
                         PROJECT_SOURCE_DIR,
                         "-B",
                         (scratch.path() / "build").string(),
                         std::string("-DCMAKE_TOOLCHAIN_FILE=") + WEB_TOOLCHAIN_FILE,
                         "-DBUILD_TESTING=OFF",
                         std::string("-DWEB_HEAP=") + GetParam().value};
    configure.own_bound = tool_bound;
    const Outcome outcome = run(configure);

    EXPECT_NE(outcome.exit_code, 0);
    // CMake wraps long messages; they are read with the line breaks taken out.
    const std::string said = std::regex_replace(outcome.err, std::regex(R"(\n\s*)"), " ");
    EXPECT_NE(said.find("WEB_HEAP is \"" + std::string(GetParam().value) +
                        "\": it takes grow, or a size from 16MB to 2047MB such as 256MB"),
              std::string::npos)
        << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Values, WebHeap,
                         testing::Values(Heap{{"NoUnit"}, "64"}, Heap{{"BelowTheDefault"}, "8MB"},
                                         Heap{{"TwoGigabytes"}, "2048MB"}),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace gametest
