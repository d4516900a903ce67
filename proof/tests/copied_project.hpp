// A copy of the game's project (proof/ left out) to configure and build in a
// folder of its own, so that the compile_commands.json link a configure
// makes is the copy's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace gametest {

class CopiedProject : public testing::Test {
protected:
    void SetUp() override;

    // The copy's configure, with the suite's generator and raylib and the options given.
    [[nodiscard]] Outcome configure(const std::vector<std::string>& options) const;
    [[nodiscard]] Outcome build() const;

    const TempDirectory scratch_;
    const std::filesystem::path source_ = scratch_.path() / "project";
    const std::filesystem::path build_ = scratch_.path() / "build";
};

}  // namespace gametest
