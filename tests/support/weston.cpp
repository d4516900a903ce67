/*
 * Starts weston as a child process inside an X server and holds the constructor until the
 * compositor's socket exists, so that a test can start its clients at once. The socket and the log
 * lie in one temporary directory that the object owns. The destructor ends the process first; the
 * directory goes after it, since members are destroyed after the destructor's body.
 */
#include "weston.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace gametest {
namespace {

std::string log_path(const std::string& runtime_directory) { return runtime_directory + "/weston.log"; }

}  // namespace

Weston::Weston(const XServer& server) {
    const std::string runtime = runtime_directory();
    std::vector<std::string> arguments{WESTON_PATH,
                                       "--backend=x11-backend.so",
                                       "--use-pixman",
                                       "--no-config",
                                       "--idle-time=0",
                                       "--socket=" + socket(),
                                       "--logger-scopes=log,proto",
                                       "--log=" + log_path(runtime)};
    // Only what it needs, so that it can reach no display of the user's.
    std::vector<std::string> environment{"DISPLAY=" + server.display(), "XDG_RUNTIME_DIR=" + runtime,
                                         "PATH=/usr/bin:/bin"};
    posix_spawn_file_actions_t actions{};
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Its own process group, so that stopping it stops the shell client it starts too.
    posix_spawnattr_t attributes{};
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The arrays from pointers_to are temporaries that last until the call returns, and they point
    // into arguments and environment, which must outlive it. An error comes back as the return
    // value, not in errno.
    const int spawned = posix_spawn(&pid_, WESTON_PATH, &actions, &attributes, pointers_to(arguments).data(),
                                    pointers_to(environment).data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::system_error(spawned, std::generic_category(), "posix_spawn " WESTON_PATH);
    }

    const std::filesystem::path listening = runtime_directory_.path() / socket();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(listening)) {
        // With WNOHANG the call gives 0 while weston runs. Once weston has ended, this call reaps
        // it, so the pid must not be signalled or waited for again.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("weston ended before it listened; its log:\n" + log());
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // No destructor runs for an object whose constructor throws, so the group is killed
            // and weston reaped here. The log is read into the message before unwinding removes
            // its directory.
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            throw std::runtime_error("weston did not listen within 30 s; its log:\n" + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Weston::~Weston() {
    if (pid_ != -1) {
        // The negative pid reaches the whole group, while waitpid waits for weston alone.
        kill(-pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string Weston::log() const { return read_file(log_path(runtime_directory())); }

}  // namespace gametest
