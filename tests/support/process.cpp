#include "process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace apptest {
namespace {

[[noreturn]] void fail(const std::string& what, int error) {
    throw std::system_error(error, std::generic_category(), what);
}

// A temporary file that is removed when it goes out of scope.
class TempFile {
public:
    TempFile() : path_((std::filesystem::temp_directory_path() / "app-test-XXXXXX").string()) {
        const int fd = mkstemp(path_.data());
        if (fd == -1) {
            fail("mkstemp", errno);
        }
        close(fd);
    }
    ~TempFile() { unlink(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    TempFile(TempFile&&) = delete;
    TempFile& operator=(TempFile&&) = delete;

    [[nodiscard]] const char* path() const { return path_.c_str(); }
    [[nodiscard]] std::string contents() const { return read_file(path_); }

private:
    std::string path_;
};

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
            check("addopen", posix_spawn_file_actions_addopen(&actions_, fd, file.path(), O_WRONLY | O_TRUNC, 0));
            break;
        case Stream::Full:
            check("addopen", posix_spawn_file_actions_addopen(&actions_, fd, "/dev/full", O_WRONLY, 0));
            break;
        case Stream::Closed:
            check("addclose", posix_spawn_file_actions_addclose(&actions_, fd));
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

// The test's own environment with DISPLAY replaced or removed.
std::vector<std::string> child_environment(const std::optional<std::string>& display) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0) {
            entries.emplace_back(*entry);
        }
    }
    if (display) {
        entries.push_back("DISPLAY=" + *display);
    }
    return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

Outcome run(const Launch& launch) {
    const TempFile out;
    const TempFile err;
    FileActions actions;
    actions.read_from_null(STDIN_FILENO);
    actions.redirect(STDOUT_FILENO, launch.out, out);
    actions.redirect(STDERR_FILENO, launch.err, err);

    // Its own process group, so that a timeout ends everything it started.
    posix_spawnattr_t attributes{};
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<std::string> arguments = launch.command;
    std::vector<std::string> environment = child_environment(launch.display);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, arguments.front().c_str(), actions.get(), &attributes,
                                    pointers_to(arguments).data(), pointers_to(environment).data());
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        fail("posix_spawn " + arguments.front(), spawned);
    }

    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + launch.timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome.timed_out = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) {
        outcome.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    outcome.out = out.contents();
    outcome.err = err.contents();
    return outcome;
}

std::string read_file(const std::string& path) {
    const std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace apptest
