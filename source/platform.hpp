// The few functions that differ between POSIX systems and Windows, each in
// its two forms: the standard streams, the gamepad library, and the
// program's own directory.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <libloaderapi.h>
#else
#include <unistd.h>
#endif

namespace platform {

#ifdef _WIN32

// The C runtime keeps descriptors 0 to 2 for the standard streams even when
// the process was started without a handle for one (it marks it -2), so no
// file it opens can take a closed one's place, and writes to it fail.
inline void hold_closed_standard_descriptors() {}

// The C runtime opens the standard streams in text mode, which writes every
// line feed as CR LF; lines must end in a line feed alone, as elsewhere. A
// stream without a handle has no descriptor, and nothing to switch.
inline void use_binary_standard_streams() {
    for (std::FILE* stream : {stdout, stderr}) {
        const int fd = _fileno(stream);
        if (fd >= 0 && _setmode(fd, _O_BINARY) == -1) {
            throw std::runtime_error(std::string("Cannot set a standard stream to binary mode (") +
                                     std::strerror(errno) + ")");
        }
    }
}

inline void lock_stream(std::FILE* stream) { _lock_file(stream); }
inline void unlock_stream(std::FILE* stream) { _unlock_file(stream); }

// GLFW frees XInput as the window closes. Once a frame has polled the
// gamepads, wine's XInput runs a thread of its own in the library, which may
// still be running as the library is unmapped, and faults ("Unhandled page
// fault"). A reference of the program's own keeps it mapped to the end.
inline void keep_gamepad_library() { static_cast<void>(LoadLibraryW(L"xinput1_4.dll")); }

inline std::filesystem::path program_file() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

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
            throw std::runtime_error("Cannot hold closed standard descriptor " + std::to_string(fd) + " (" +
                                     std::strerror(errno) + ")");
        }
    }
}

// POSIX streams write bytes as they are.
inline void use_binary_standard_streams() {}

inline void lock_stream(std::FILE* stream) { flockfile(stream); }
inline void unlock_stream(std::FILE* stream) { funlockfile(stream); }

inline void keep_gamepad_library() {}

inline std::filesystem::path program_file() {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

#endif

// A game's assets are in resources/ beside the program, installed or not, so
// that a path such as "resources/name.png" finds them from wherever the
// program was started: the program works in its own directory when it has
// one. Without one nothing changes. A web page's assets are preloaded into
// its own file system, in its working directory already.
#ifdef __EMSCRIPTEN__
inline void use_resources_beside_program() {}
#else
inline void use_resources_beside_program() {
    const std::filesystem::path directory = program_file().parent_path();
    std::error_code ignored;
    if (!directory.empty() && std::filesystem::is_directory(directory / "resources", ignored)) {
        std::filesystem::current_path(directory, ignored);
    }
}
#endif

}  // namespace platform
