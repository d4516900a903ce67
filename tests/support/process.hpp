// Runs a program as a child process with its standard streams redirected,
// bounded by a timeout, and reports how it ended.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

// Where the child's standard output or error goes.
enum class Stream {
    File,    // a temporary file, read back after the run
    Full,    // /dev/full: every write fails with ENOSPC
    Closed,  // the descriptor is closed when the program starts
};

struct Launch {
    std::vector<std::string> command;
    Stream out = Stream::File;
    Stream err = Stream::File;
    std::optional<std::string> display;  // the child's DISPLAY; unset when empty
    std::chrono::seconds timeout{60};
};

struct Outcome {
    bool timed_out = false;
    std::optional<int> exit_code;  // set when the child exited
    std::optional<int> signal;     // set when a signal ended it
    std::string out;               // what it wrote, when out is Stream::File
    std::string err;               // likewise for err
};

Outcome run(const Launch& launch);

// The whole contents of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

// Lines of the text, without their line feeds; a last line without one counts too.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace apptest
