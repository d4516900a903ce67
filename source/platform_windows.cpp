// The Windows forms of platform.hpp's functions.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform.hpp"

namespace platform {

void hold_closed_standard_descriptors() {}

void use_binary_standard_streams() {
    for (std::FILE* stream : {stdout, stderr}) {
        const int fd = _fileno(stream);
        if (fd >= 0 && _setmode(fd, _O_BINARY) == -1) {
            throw std::runtime_error(std::string("Cannot set a standard stream to binary mode (") +
                                     std::strerror(errno) + ")");
        }
    }
}

void lock_stream(std::FILE* stream) { _lock_file(stream); }
void unlock_stream(std::FILE* stream) { _unlock_file(stream); }

void keep_gamepad_library() { static_cast<void>(LoadLibraryW(L"xinput1_4.dll")); }

std::filesystem::path program_file() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

}  // namespace platform
