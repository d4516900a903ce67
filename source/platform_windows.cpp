// The Windows forms of platform.hpp's functions.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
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

namespace {

std::atomic<bool> close_requested{false};

// Runs on a thread of its own. Returning FALSE leaves the event to the next
// handler, the default one, which ends the process. The system ends the
// process once a console's close has been handled, so that handler waits:
// main ends it first, as soon as the window is closed.
BOOL WINAPI take_close_request(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    if (close_requested.exchange(true)) {
        return FALSE;
    }
    if (event == CTRL_CLOSE_EVENT) {
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

CloseRequests::CloseRequests() { SetConsoleCtrlHandler(take_close_request, TRUE); }

CloseRequests::~CloseRequests() { SetConsoleCtrlHandler(take_close_request, FALSE); }

bool CloseRequests::made() { return close_requested; }

}  // namespace platform
