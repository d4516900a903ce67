// The POSIX forms of os.hpp's functions, for Linux and the web.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "os.hpp"

namespace os {

void hold_closed_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lower descriptors are open, so open() returns this one.
        if (open("/dev/null", O_RDONLY | O_CLOEXEC) != fd) {
            throw std::runtime_error("Cannot hold closed standard descriptor " + std::to_string(fd) + " (" +
                                     std::strerror(errno) + ")");
        }
    }
}

void use_binary_standard_streams() {}

bool no_standard_output() { return false; }

void lock_stream(std::FILE* stream) { flockfile(stream); }
void unlock_stream(std::FILE* stream) { funlockfile(stream); }

namespace {

constexpr std::array<int, 2> close_signals{SIGINT, SIGTERM};
std::array<struct sigaction, close_signals.size()> previous_actions{};
volatile std::sig_atomic_t close_requested = 0;

extern "C" void take_close_request(int /*signal*/) { close_requested = 1; }

}  // namespace

CloseRequests::CloseRequests() {
    struct sigaction action{};
    action.sa_handler = take_close_request;
    // The signal's default action comes back as it is taken, for the next one.
    // (An unsigned flag in some C libraries, an int's top bit in all.)
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < close_signals.size(); ++i) {
        sigaction(close_signals[i], &action, &previous_actions[i]);
    }
}

CloseRequests::~CloseRequests() {
    for (std::size_t i = 0; i < close_signals.size(); ++i) {
        sigaction(close_signals[i], &previous_actions[i], nullptr);
    }
}

bool CloseRequests::made() { return close_requested != 0; }

}  // namespace os
