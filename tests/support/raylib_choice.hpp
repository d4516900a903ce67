// The configure arguments that choose the suite's own raylib again, for each
// build of the project that a case makes: a game may need that raylib's API.
#pragma once

#include <string>
#include <vector>

namespace gametest {

[[nodiscard]] std::vector<std::string> raylib_choice();

}  // namespace gametest
