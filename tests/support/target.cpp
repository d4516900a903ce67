/*
 * Checks the comma-separated words of TARGET_LACKS against what a case needs and builds the case's
 * reason to skip. A word that the table does not know fails the running test.
 */
#include "target.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>
#include <utility>

namespace gametest {
namespace {

constexpr std::array<std::pair<Lack, std::string_view>, 4> names{{
    {Lack::StandardStreams, "standard-streams"},
    {Lack::X11Window, "x11-window"},
    {Lack::DeviceBuffering, "device-buffering"},
    {Lack::DriverReport, "driver-report"},
}};

}  // namespace

std::string lacking(std::initializer_list<Lack> needed) {
    std::string first;
    std::istringstream words(TARGET_LACKS);
    for (std::string word; std::getline(words, word, ',');) {
        const auto* const named =
            std::find_if(names.begin(), names.end(), [&](const auto& each) { return each.second == word; });
        // A misspelt word would leave its cases running where they cannot pass.
        EXPECT_NE(named, names.end()) << "targets/" TARGET_NAME "/target.txt: the row lacks \"" << word
                                      << "\", which no case knows";
        // Later words are still checked for spelling once first is set. With the words
        // "x11-window,driver-report" and both needed, first stays "x11-window": the row's order
        // decides, not the order of needed.
        if (first.empty() && named != names.end() &&
            std::find(needed.begin(), needed.end(), named->first) != needed.end()) {
            first = word;
        }
    }
    return first.empty() ? "" : "the " TARGET_NAME " target lacks " + first + " (targets/" TARGET_NAME "/target.txt)";
}

}  // namespace gametest
