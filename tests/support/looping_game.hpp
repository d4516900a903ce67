// The game of support/looping_game.cpp as the cases launch it.
#pragma once

#include <string>

#include "process.hpp"

namespace gametest {

// What the game writes, without flushing it, before its loop.
inline const std::string looping_game_line = "The game has ended.";

// The game at the path, ready for the launch's signals once it has made its
// file in the directory. A stuck one hangs in the frame that makes it.
inline Launch looping_game_launch(const std::string& program, const TempDirectory& directory, bool stuck) {
    Launch launch;
    launch.ready_file = (directory.path() / "ready").string();
    launch.command = {program, launch.ready_file, looping_game_line};
    if (stuck) {
        launch.command.emplace_back("stuck");
    }
    return launch;
}

}  // namespace gametest
