// The Windows forms of reload_os.hpp's functions.

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

#include "reload_os.hpp"

namespace fs = std::filesystem;

namespace reload_os {

// A loaded library's file cannot be removed: its copy goes once it is unloaded.
struct Library {
    HMODULE module;
    fs::path copy;
};

namespace {

// The system's words for the last error, as its own messages say it.
std::string last_error() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string said = length == 0 ? "error " + std::to_string(code) : std::string(text, length);
    LocalFree(text);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ')) {
        said.pop_back();
    }
    return said + " (error " + std::to_string(code) + ")";
}

// The copies of the library at the path, beside it, where the libraries it
// imports are found: NAME.PROCESS.LOAD.dll.
bool is_copy(const fs::path& file, const fs::path& path) {
    const std::string name = file.filename().string();
    const std::string stem = path.stem().string() + ".";
    const std::string extension = path.extension().string();
    return name.size() > stem.size() + extension.size() && name.compare(0, stem.size(), stem) == 0 &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// Removes the copies that no program holds: those of this one already
// unloaded, and those of programs that ended without unloading theirs, as
// wine ends a program on the SIGTERM with which scripts/watch.sh stops it.
void remove_unheld_copies(const fs::path& path) {
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path(), failure)) {
        if (is_copy(entry.path(), path)) {
            fs::remove(entry.path(), failure);
        }
    }
}

}  // namespace

Library* load_copy(const fs::path& path, std::string& error) {
    static int loads = 0;
    remove_unheld_copies(path);
    const fs::path copy = path.parent_path() / (path.stem().string() + "." + std::to_string(GetCurrentProcessId()) +
                                                "." + std::to_string(++loads) + path.extension().string());
    std::error_code failure;
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing, failure);
    if (failure) {
        error = "could not copy " + path.string() + " to " + copy.string() + ": " + failure.message();
        return nullptr;
    }
    const HMODULE module = LoadLibraryW(copy.c_str());
    if (module == nullptr) {
        error = path.string() + ": " + last_error();
        fs::remove(copy, failure);
        return nullptr;
    }
    return new Library{module, copy};
}

void* function(Library* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(library->module, name));
}

void unload(Library* library) {
    FreeLibrary(library->module);
    std::error_code failure;
    fs::remove(library->copy, failure);
    delete library;
}

fs::path program_directory() {
    std::wstring program(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    // A path that fills the buffer was cut short.
    if (length == 0 || length >= program.size()) {
        throw std::runtime_error("the program's own path is unknown: " + last_error());
    }
    program.resize(length);
    return fs::path(program).parent_path();
}

namespace {

fs::path reload_request() { return program_directory() / GAME_RELOAD_REQUEST; }

}  // namespace

// A request made before the program started is met already: it loads the latest code.
void take_reload_requests() { DeleteFileW(reload_request().c_str()); }

// Looked for once a frame, which costs no more than a look at the file's attributes.
bool reload_asked() {
    static const fs::path request = reload_request();
    return GetFileAttributesW(request.c_str()) != INVALID_FILE_ATTRIBUTES && DeleteFileW(request.c_str()) != 0;
}

void start_again(char** /*arguments*/) { std::fflush(nullptr); }

}  // namespace reload_os
