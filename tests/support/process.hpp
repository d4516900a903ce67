// Runs a program as a child process with its standard streams redirected,
// within the test program's one deadline, and reports how it ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"

namespace gametest {

// Where the child's standard output or error goes.
enum class Stream : std::uint8_t {
    File,      // a temporary file, read back after the run
    Full,      // /dev/full: every write fails with ENOSPC
    Closed,    // the descriptor is closed when the program starts
    ReadOnly,  // /dev/null opened for reading: every write fails with EBADF
};

// A directory of its own that is removed with everything in it when it goes out of scope.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    TempDirectory(TempDirectory&&) = delete;
    TempDirectory& operator=(TempDirectory&&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// What the request to close waits for, when the program has other windows
// that a close would end it by, as a console window a launcher adds ends a
// console program: a request before they are all there ends it with one
// never seen.
struct CloseOnce {
    int shown = 0;  // this many windows with a class are shown
};

// The child sees the test's environment sealed off from the user's desktop:
// no display of any kind but the one given, an empty runtime directory of
// its own, so that it can reach no Wayland compositor, and no sound server:
// the one sound device it finds plays nowhere (support/null-sound.conf).
struct Launch {
    std::vector<std::string> command;
    Stream out = Stream::File;
    Stream err = Stream::File;
    std::optional<std::string> display;  // the child's DISPLAY; unset when empty
    // The display on which the run asks the program's windows to close when
    // they are still open a while after its start, as its user would; when
    // unset, each display that the processes the child started are on.
    std::optional<std::string> close_on;
    // False for a run of stand-ins, which show no windows: the display they
    // name may be a real one of another run's, whose windows are not this
    // run's to close, and whose server may end under the request.
    bool closes_windows = true;
    CloseOnce close_once;
    std::vector<std::string> environment;  // NAME=value entries set on top of the sealed environment
    // A bound of the run's own in place of the table's shared one, from its
    // own last progress, for a build tool, whose steps are the machine's load
    // rather than the program's.
    std::optional<std::chrono::seconds> own_bound;
    // Signals for the child's process group, as a terminal sends its Ctrl+C,
    // in place of the request to close its windows: the first once the child
    // has made ready_file, each next one half a second after the one before.
    std::vector<int> signals;
    std::string ready_file;
};

// A run that shows no progress for this long has hung, and is killed. Its
// progress is what can be seen of it at work, however slowly a loaded
// machine lets it go: its standard output or error growing, a process of its
// group starting or ending, the windows shown on its display changing. The
// runs of a test program without a bound of their own share one deadline,
// this long after the last progress of any: a program that hangs costs the
// table one wait, not one per run.
constexpr std::chrono::seconds table_bound{60};

// How long a window may stay open before the run asks it to close: a
// program that closes its own, as the placeholder does, never gets the request.
constexpr std::chrono::milliseconds close_after{harness::close_after_ms};

// A run's own bound for a build tool (cmake, npm, emcc) or a script, which
// may say nothing while one step goes on: a fetch of raylib took 58 s on a
// loaded 2-core machine.
constexpr std::chrono::seconds tool_bound{150};

struct Outcome {
    bool timed_out = false;        // no progress until the deadline, and killed
    std::string stalled;           // when timed out: how long it showed no progress, and what it showed last
    std::optional<int> exit_code;  // set when the child exited
    std::optional<int> signal;     // set when a signal ended it
    std::string out;               // what it wrote, when out is Stream::File
    std::string err;               // likewise for err
};

// A run whose leak scan crashed in the sanitizer itself is made once more.
Outcome run(const Launch& launch);

// The command that runs the program under test, with any launcher in front of it.
std::vector<std::string> game_command();

// The program under test with the given arguments, on the given display (none when empty).
Launch game_launch(std::optional<std::string> display, const std::vector<std::string>& arguments = {});

// An argv- or envp-style array of the strings, ended by a null pointer; valid while the strings are.
std::vector<char*> pointers_to(std::vector<std::string>& strings);

// The whole contents of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

// Lines of the text, without their line feeds; a last line without one counts too.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace gametest
