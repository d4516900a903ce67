// The few standard stream functions that differ between POSIX systems and
// Windows, each in its two forms.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

[[noreturn]] inline void fail_to_hold(int fd) {
    throw std::runtime_error("Cannot hold closed standard descriptor " + std::to_string(fd) + " (" +
                             std::strerror(errno) + ")");
}

#ifdef _WIN32

// A closed standard descriptor would be handed to the next file the C
// runtime opens. Hold each one with NUL opened read-only, so that writes to
// it still fail with EBADF.
inline void hold_closed_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1 || errno != EBADF) {
            continue;
        }
        // The lower descriptors are open, so _open() returns this one.
        if (_open("NUL", _O_RDONLY | _O_NOINHERIT) != fd) {
            fail_to_hold(fd);
        }
    }
}

// The C runtime opens standard output in text mode, which writes every line
// feed as CR LF; the line must end in a line feed alone.
inline void use_binary_standard_output() {
    if (_setmode(_fileno(stdout), _O_BINARY) == -1 && errno != EBADF) {
        throw std::runtime_error(std::string("Cannot set standard output to binary mode (") + std::strerror(errno) +
                                 ")");
    }
}

inline void lock_stream(std::FILE* stream) { _lock_file(stream); }
inline void unlock_stream(std::FILE* stream) { _unlock_file(stream); }

#else

// A standard descriptor that is closed at start would be handed to the next
// file the process opens, which is raylib's display connection: our output
// would then be written into the display protocol. Hold each closed one with
// /dev/null opened read-only, so that writes to it still fail with EBADF.
inline void hold_closed_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lower descriptors are open, so open() returns this one.
        if (open("/dev/null", O_RDONLY | O_CLOEXEC) != fd) {
            fail_to_hold(fd);
        }
    }
}

// POSIX streams write bytes as they are.
inline void use_binary_standard_output() {}

inline void lock_stream(std::FILE* stream) { flockfile(stream); }
inline void unlock_stream(std::FILE* stream) { funlockfile(stream); }

#endif

}  // namespace platform
