// The Windows forms of os.hpp's functions.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "os.hpp"

namespace {

// A game's assets are in resources/ beside the program, installed or not, so
// that a path such as "resources/name.png" finds them from wherever the
// program was started: the program works in its own directory when it has
// one, from before main, so that a game with a main of its own, as raylib's
// games have, finds them too. Without one nothing changes. (A web page's
// assets are preloaded into its own file system, in its working directory
// already.) Plain system calls, not std::filesystem, which would add most of
// a megabyte to a static .exe.
bool use_resources_beside_program() {
    std::wstring directory(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, directory.data(), static_cast<DWORD>(directory.size()));
    // A path that fills the buffer was cut short.
    if (length == 0 || length >= directory.size()) {
        return false;
    }
    const std::size_t separator = directory.find_last_of(L"\\/", length - 1);
    if (separator == std::wstring::npos) {
        return false;
    }
    directory.resize(separator + 1);
    const DWORD resources = GetFileAttributesW((directory + L"resources").c_str());
    return resources != INVALID_FILE_ATTRIBUTES && (resources & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           SetCurrentDirectoryW(directory.c_str()) != 0;
}

[[maybe_unused]] const bool in_program_directory = use_resources_beside_program();

// GLFW frees XInput as the window closes. Once the gamepads have been polled
// (by raylib 3.5 in a frame, by raylib 5.5 and 6.0 in InitWindow already),
// wine's XInput runs a thread of its own in the library, which may still be
// running as the library is unmapped, and faults ("Unhandled page fault").
// A reference of the program's own, from before main whichever main the game
// has, keeps it mapped to the end.
[[maybe_unused]] const HMODULE gamepad_library = LoadLibraryW(L"xinput1_4.dll");

}  // namespace

namespace os {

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

namespace {

// Linked as a GUI program, as the program's own image header says.
bool gui_program() {
    const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* dos_header = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos_header->e_lfanew);
    return headers->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

}  // namespace

// A console program without a handle was started with its output closed.
bool no_standard_output() { return gui_program() && GetStdHandle(STD_OUTPUT_HANDLE) == nullptr; }

void lock_stream(std::FILE* stream) { _lock_file(stream); }
void unlock_stream(std::FILE* stream) { _unlock_file(stream); }

// wine's and Windows' OpenGL say nothing of a driver that did not load.
bool opengl_driver_missing() { return false; }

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

}  // namespace os
