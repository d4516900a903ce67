#include "process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "game_command.hpp"
#include "leftovers.hpp"
#include "x_server.hpp"

namespace gametest {
namespace {

// The error is passed in because the callers get it in two ways: mkstemp and mkdtemp set errno,
// while the posix_spawn functions return it.
[[noreturn]] void fail(const std::string& what, int error) {
    throw std::system_error(error, std::generic_category(), what);
}

// A temporary file that is removed when it goes out of scope.
class TempFile {
public:
    TempFile()
        : path_(leftovers::add_path([] {
              std::string path = (std::filesystem::temp_directory_path() / TEMP_PREFIX "XXXXXX").string();
              const int fd = mkstemp(path.data());
              if (fd == -1) {
                  fail("mkstemp", errno);
              }
              close(fd);
              return path;
          })) {}
    ~TempFile() {
        unlink(path_.c_str());
        leftovers::remove_path(path_);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    TempFile(TempFile&&) = delete;
    TempFile& operator=(TempFile&&) = delete;

    [[nodiscard]] const char* path() const { return path_.c_str(); }
    [[nodiscard]] std::string contents() const { return read_file(path_); }

private:
    std::string path_;
};

// The list of what the child does to its descriptors before the program starts; the test's own
// descriptors stay as they are.
class FileActions {
public:
    FileActions() { check("posix_spawn_file_actions_init", posix_spawn_file_actions_init(&actions_)); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    FileActions(FileActions&&) = delete;
    FileActions& operator=(FileActions&&) = delete;

    void redirect(int fd, Stream stream, const TempFile& file) {
        switch (stream) {
        case Stream::File:
            // No O_CREAT, and so no mode, as TempFile has already made the file.
            check("addopen", posix_spawn_file_actions_addopen(&actions_, fd, file.path(), O_WRONLY | O_TRUNC, 0));
            break;
        case Stream::Full:
            // Writes to /dev/full fail with ENOSPC, as on a full disk.
            check("addopen", posix_spawn_file_actions_addopen(&actions_, fd, "/dev/full", O_WRONLY, 0));
            break;
        case Stream::Closed:
            check("addclose", posix_spawn_file_actions_addclose(&actions_, fd));
            break;
        case Stream::ReadOnly:
            // The descriptor is open, but for reading only, so a write to it fails with EBADF.
            read_from_null(fd);
            break;
        }
    }
    void read_from_null(int fd) {
        check("addopen", posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", O_RDONLY, 0));
    }
    [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    static void check(const char* what, int result) {
        if (result != 0) {
            fail(what, result);
        }
    }
    posix_spawn_file_actions_t actions_{};
};

bool names_variable(const std::string& entry, std::string_view name) {
    // The '=' must follow the name directly: for DISPLAY, "DISPLAY=:1" matches, with '=' at index
    // 7, but "DISPLAYS=1" does not. The size is compared first so that the index stays within the
    // entry.
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

// The test's own environment, less every variable that leads a program to a
// display or a sound device, with the launch's display, a runtime directory
// of its own and the tests' sound device.
std::vector<std::string> child_environment(const Launch& launch, const TempDirectory& runtime_directory) {
    constexpr std::array<std::string_view, 7> desktop{"DISPLAY",          "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                                      "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR", "PULSE_SERVER",
                                                      "ALSA_CONFIG_PATH"};
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (std::none_of(desktop.begin(), desktop.end(),
                         [&text](std::string_view name) { return names_variable(text, name); })) {
            entries.push_back(text);
        }
    }
    entries.push_back("XDG_RUNTIME_DIR=" + runtime_directory.path().string());
    // ALSA splits its configuration path at spaces, which a clone's path may
    // have: it reads a copy in the run's own directory.
    const std::filesystem::path sound = runtime_directory.path() / "null-sound.conf";
    std::filesystem::copy_file(NULL_SOUND_CONFIG_PATH, sound, std::filesystem::copy_options::overwrite_existing);
    entries.push_back("ALSA_CONFIG_PATH=" + sound.string());
    // Without a display the variable stays out altogether, unless the launch's own entries bring
    // one.
    if (launch.display) {
        entries.push_back("DISPLAY=" + *launch.display);
    }
    // The launch's own entries win over the sealed ones.
    for (const std::string& extra : launch.environment) {
        const std::string name = extra.substr(0, extra.find('='));
        // Every entry of that name goes before the new one is added, so a name never stands twice:
        // "DISPLAY=:5" replaces a "DISPLAY=:1" from above, and a later extra replaces an earlier
        // one.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&name](const std::string& entry) { return names_variable(entry, name); }),
                      entries.end());
        entries.push_back(extra);
    }
    return entries;
}

// The processes of the group, in the order of their ids.
std::vector<pid_t> group_members(pid_t group) {
    std::vector<pid_t> members;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos && getpgid(std::stoi(name)) == group) {
            members.push_back(std::stoi(name));
        }
    }
    std::sort(members.begin(), members.end());
    return members;
}

// The X displays that the processes were started on.
std::vector<std::string> displays_of(const std::vector<pid_t>& processes) {
    std::vector<std::string> displays;
    for (const pid_t process : processes) {
        const std::string environment = read_file("/proc/" + std::to_string(process) + "/environ");
        std::istringstream entries(environment);
        for (std::string variable; std::getline(entries, variable, '\0');) {
            if (!names_variable(variable, "DISPLAY")) {
                continue;
            }
            const std::string display = variable.substr(variable.find('=') + 1);
            if (std::find(displays.begin(), displays.end(), display) == displays.end()) {
                displays.push_back(display);
            }
        }
    }
    return displays;
}

}  // namespace

// The pointers lead into the given strings, which must outlive them and stay unchanged. The null
// at the end is what posix_spawn takes for the end of an argument or environment list.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

TempDirectory::TempDirectory()
    : path_(leftovers::add_path([] {
          std::string pattern = (std::filesystem::temp_directory_path() / TEMP_PREFIX "XXXXXX").string();
          if (mkdtemp(pattern.data()) == nullptr) {
              fail("mkdtemp", errno);
          }
          return pattern;
      })) {}

TempDirectory::~TempDirectory() {
    // The overload with an error code, as a destructor must not throw: what cannot be removed is
    // left without a word.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    leftovers::remove_path(path_.string());
}

std::vector<std::string> game_command() { return {GAME_COMMAND}; }

Launch game_launch(std::optional<std::string> display, const std::vector<std::string>& arguments) {
    Launch launch;
    launch.command = game_command();
    launch.command.insert(launch.command.end(), arguments.begin(), arguments.end());
    launch.display = std::move(display);
    return launch;
}

namespace {

using Clock = std::chrono::steady_clock;

// Set at the first run that has no bound of its own, so that a build before
// it is no part of the table's time, and moved on by each such run's progress.
std::optional<Clock::time_point> table_deadline;

// What can be seen of a run at work (process.hpp's table_bound): a change
// in any of these is progress.
struct Progress {
    std::uintmax_t out = 0;
    std::uintmax_t err = 0;
    std::vector<pid_t> group;
    int windows = 0;  // shown with a class, once the run asks them to close

    // What changed since the other, for the report of a run that hung; empty when nothing did.
    [[nodiscard]] std::string since(const Progress& other) const {
        if (out != other.out) {
            return "its standard output grew";
        }
        if (err != other.err) {
            return "its standard error grew";
        }
        if (group != other.group) {
            return "a process of its group started or ended";
        }
        return windows != other.windows ? "the windows shown changed" : "";
    }
};

std::uintmax_t size_of(const char* path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

std::string seconds_between(Clock::time_point from, Clock::time_point to) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << std::chrono::duration<double>(to - from).count() << " s";
    return text.str();
}

Outcome run_once(const Launch& launch) {
    const TempFile out;
    const TempFile err;
    FileActions actions;
    actions.read_from_null(STDIN_FILENO);
    actions.redirect(STDOUT_FILENO, launch.out, out);
    actions.redirect(STDERR_FILENO, launch.err, err);

    // Its own process group, so that a timeout ends everything it started;
    // and the signals a terminal sends at their defaults, as a program
    // started from one has them, even where the tests run with them ignored
    // (a background job of a script, say).
    posix_spawnattr_t attributes{};
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t terminal_signals{};
    sigemptyset(&terminal_signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&terminal_signals, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &terminal_signals);

    std::vector<std::string> arguments = launch.command;
    const TempDirectory runtime_directory;
    std::vector<std::string> environment = child_environment(launch, runtime_directory);
    const pid_t pid = leftovers::add_group([&] {
        pid_t child = 0;
        const int spawned = posix_spawn(&child, arguments.front().c_str(), actions.get(), &attributes,
                                        pointers_to(arguments).data(), pointers_to(environment).data());
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            fail("posix_spawn " + arguments.front(), spawned);
        }
        return child;
    });

    Outcome outcome;
    const auto started = Clock::now();
    const std::chrono::seconds bound = launch.own_bound.value_or(table_bound);
    Clock::time_point own_deadline = started + bound;
    if (!launch.own_bound && !table_deadline) {
        table_deadline = own_deadline;
    }
    Clock::time_point& deadline = launch.own_bound ? own_deadline : *table_deadline;
    // Its start is no progress, so that a run after one that hung ends at the table's passed deadline.
    Progress seen{0, 0, {pid}, 0};
    std::string last_progress = "none";
    auto last_progress_time = started;
    int windows_shown = 0;
    auto next_look = started;
    auto next_close = started + close_after;
    auto next_signal = started;
    std::size_t signals_sent = 0;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        const auto now = Clock::now();
        if (now >= next_look) {
            const Progress looked{size_of(out.path()), size_of(err.path()), group_members(pid), windows_shown};
            if (const std::string what = looked.since(seen); !what.empty()) {
                last_progress = what + ", " + seconds_between(started, now) + " after its start";
                last_progress_time = now;
                deadline = std::max(deadline, now + bound);
            }
            seen = looked;
            next_look = now + std::chrono::milliseconds(500);
        }
        if (!launch.signals.empty()) {
            std::error_code ignored;
            if (signals_sent < launch.signals.size() && now >= next_signal &&
                (signals_sent > 0 || std::filesystem::exists(launch.ready_file, ignored))) {
                kill(-pid, launch.signals[signals_sent++]);
                next_signal = now + std::chrono::milliseconds(500);
            }
        } else if (launch.closes_windows && now >= next_close) {
            windows_shown = 0;
            for (const std::string& display :
                 launch.close_on ? std::vector{*launch.close_on} : displays_of(seen.group)) {
                windows_shown += ask_windows_to_close(display, launch.close_once);
            }
            next_close = now + std::chrono::milliseconds(500);
        }
        if (now >= deadline) {
            outcome.timed_out = true;
            outcome.stalled = "no progress in its last " + seconds_between(last_progress_time, now) +
                              "; its last progress: " + last_progress;
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    leftovers::remove_group(pid);
    if (WIFEXITED(status)) {
        outcome.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    outcome.out = out.contents();
    outcome.err = err.contents();
    return outcome;
}

// LeakSanitizer stops every thread to scan them at the exit; with a
// driver's threads still ending, its own tracer can crash there. Such a run
// tells nothing of the program, so it is made once more.
bool leak_scan_crashed(const Outcome& outcome) {
    // Both messages must be there, so an ordinary leak report is not taken for a crash and still
    // counts.
    return outcome.err.find("Tracer caught signal") != std::string::npos &&
           outcome.err.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

}  // namespace

Outcome run(const Launch& launch) {
    Outcome outcome = run_once(launch);
    if (leak_scan_crashed(outcome)) {
        // Only once more: the second outcome is returned even if the scan crashed again. A bound
        // of the launch's own starts afresh, while a table run has just what is left.
        outcome = run_once(launch);
    }
    return outcome;
}

std::string read_file(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error. Binary mode keeps every
    // byte, including the NULs between the entries of an environ file.
    const std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A newline at the end adds no empty line: "a\n\nb\n" gives "a", "" and "b", and an empty text
    // gives no lines.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace gametest
