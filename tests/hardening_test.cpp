// The built program's hardening, read off the binary itself.

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>

#include "support/process.hpp"

namespace apptest {
namespace {

struct Property {
    const char* name;
    const char* readelf_option;
    const char* evidence;  // a pattern readelf's report must contain
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const Property& property, std::ostream* stream) { *stream << property.name; }

class Hardening : public testing::TestWithParam<Property> {};

TEST_P(Hardening, ProgramHasIt) {
    const Property& property = GetParam();
    Launch launch;
    launch.command = {READELF_PATH, "--wide", property.readelf_option, APP_PATH};

    const Outcome outcome = run(launch);

    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_TRUE(std::regex_search(outcome.out, std::regex(property.evidence)))
        << "readelf " << property.readelf_option << " shows no " << property.evidence << ":\n"
        << outcome.out;
}

INSTANTIATE_TEST_SUITE_P(Properties, Hardening,
                         testing::Values(Property{"PositionIndependent", "--file-header", R"(Type:\s+DYN)"},
                                         Property{"PositionIndependentFlag", "--dynamic", R"(FLAGS_1\).*\bPIE\b)"},
                                         Property{"RelroSegment", "--program-headers", R"(\bGNU_RELRO\b)"},
                                         Property{"BindNow", "--dynamic",
                                                  R"(\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b)"},
                                         Property{"StackProtector", "--dyn-syms", R"(\b__stack_chk_fail\b)"},
                                         Property{"FortifiedCalls", "--dyn-syms", R"(\b__(?!stack_)\w+_chk\b)"}),
                         [](const testing::TestParamInfo<Property>& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace apptest
