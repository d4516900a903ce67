// The built program's hardening, read off the binary itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/named_row.hpp"
#include "support/process.hpp"

namespace gametest {
namespace {

// Runs readelf on the built game and searches its report for signs of hardening. Each Property row
// pairs a readelf option with a regular expression, and the parameterized Hardening test runs once
// per row. The printf check instead collects the undefined dynamic symbols and compares them with
// a table of names, looking for both the plain and the checked form of each.
struct Property : NamedRow<Property> {
    const char* readelf_option;
    const char* evidence;  // a pattern readelf's report must contain
};

class Hardening : public testing::TestWithParam<Property> {};

TEST_P(Hardening, ProgramHasIt) {
    const Property& property = GetParam();
    Launch launch;
    launch.command = {READELF_PATH, "--wide", property.readelf_option, GAME_PATH};

    const Outcome outcome = run(launch);

    // Stops here when readelf fails, so that its error is shown rather than a misleading report of
    // a missing property.
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_TRUE(std::regex_search(outcome.out, std::regex(property.evidence)))
        << "readelf " << property.readelf_option << " shows no " << property.evidence << ":\n"
        << outcome.out;
}

// A shared library is also of type DYN, so the PIE flag has a row of its own. The dot does not
// match a newline, which keeps a tag and its flag on one line of the report. An underscore counts
// as a word character, so \bNOW\b does not match inside BIND_NOW.
INSTANTIATE_TEST_SUITE_P(
    Properties, Hardening,
    testing::Values(Property{{"PositionIndependent"}, "--file-header", R"(Type:\s+DYN)"},
                    Property{{"PositionIndependentFlag"}, "--dynamic", R"(FLAGS_1\).*\bPIE\b)"},
                    Property{{"RelroSegment"}, "--program-headers", R"(\bGNU_RELRO\b)"},
                    Property{{"BindNow"}, "--dynamic", R"(\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b)"},
                    Property{{"StackProtector"}, "--dyn-syms", R"(\b__stack_chk_fail\b)"}),
    testing::PrintToStringParamName());

// glibc's printf family: with _FORTIFY_SOURCE=2 every call to one of these
// becomes a call to its checked variant, whatever is known of the arguments,
// so an unchecked one left in the program is a call the fortifying missed.
// The variadic ones need GCC's __builtin_va_arg_pack, which glibc names
// __va_arg_pack where the compiler has it; Clang does not.
struct CheckedCall {
    const char* name;
    bool variadic;
};
// The size must equal the number of rows: a larger one would leave entries with a null name, which
// the test would then add to a std::string.
constexpr std::array<CheckedCall, 10> printf_family{{{"printf", true},
                                                     {"fprintf", true},
                                                     {"dprintf", true},
                                                     {"sprintf", true},
                                                     {"snprintf", true},
                                                     {"vprintf", false},
                                                     {"vfprintf", false},
                                                     {"vdprintf", false},
                                                     {"vsprintf", false},
                                                     {"vsnprintf", false}}};
#ifdef __va_arg_pack
constexpr bool compiler_fortifies_variadic_calls = true;
#else
constexpr bool compiler_fortifies_variadic_calls = false;
#endif

std::vector<std::string> imported_functions() {
    Launch launch;
    launch.command = {READELF_PATH, "--wide", "--dyn-syms", GAME_PATH};
    const Outcome outcome = run(launch);
    // An ASSERT would not compile in a function that returns a value, so after a failure the
    // parsing still goes on with whatever was printed.
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    std::vector<std::string> names;
    const std::regex undefined(R"(\bUND\s+(\w+))");
    std::smatch match;
    for (const std::string& line : lines_of(outcome.out)) {
        if (std::regex_search(line, match, undefined)) {
            names.push_back(match[1]);
        }
    }
    return names;
}

TEST(FortifiedCalls, PrintfFamilyIsChecked) {
    const std::vector<std::string> imports = imported_functions();
    // Compares whole names, so an import of fprintf does not count as printf.
    const auto imported = [&imports](const std::string& name) {
        return std::find(imports.begin(), imports.end(), name) != imports.end();
    };
    std::ostringstream checked;
    std::ostringstream unchecked;
    for (const CheckedCall& call : printf_family) {
        if (call.variadic && !compiler_fortifies_variadic_calls) {
            continue;
        }
        // For printf this looks up __printf_chk. The two lookups are independent: a program
        // importing both forms is listed in both streams and fails.
        if (imported(std::string("__") + call.name + "_chk")) {
            checked << ' ' << call.name;
        }
        if (imported(call.name)) {
            unchecked << ' ' << call.name;
        }
    }
    // Skips only when neither form was found; an unchecked import alone still reaches the
    // expectation below.
    if (checked.str().empty() && unchecked.str().empty()) {
        GTEST_SKIP() << "Not applicable: the program makes no call that this compiler fortifies"
                     << (compiler_fortifies_variadic_calls ? ""
                                                           : " (it lacks __builtin_va_arg_pack, so glibc leaves "
                                                             "printf, fprintf and the like unchecked)");
    }
    EXPECT_EQ(unchecked.str(), "") << "calls left unchecked; checked ones:" << checked.str();
}

}  // namespace
}  // namespace gametest
