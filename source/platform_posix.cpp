// The POSIX forms of platform.hpp's functions, for Linux and the web.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform.hpp"

namespace platform {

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

void lock_stream(std::FILE* stream) { flockfile(stream); }
void unlock_stream(std::FILE* stream) { funlockfile(stream); }

void keep_gamepad_library() {}

std::filesystem::path program_file() {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

}  // namespace platform
