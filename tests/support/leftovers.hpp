// What a test program must not leave behind when Ctrl-C, or a kill, ends it
// in the middle of a case: the process groups it started and its temporary
// files. Each is noted while it lives; the signal removes those that are
// left and then ends the program as it would have.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace gametest::leftovers {

// Each runs what makes a path or starts a process group, so that a signal
// meanwhile waits for it, and notes what it gave.
std::string add_path(const std::function<std::string()>& make);
pid_t add_group(const std::function<pid_t()>& start);

void remove_path(const std::string& path);
void remove_group(pid_t group);

}  // namespace gametest::leftovers
