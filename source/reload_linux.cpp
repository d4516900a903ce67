// The Linux forms of reload_os.hpp's functions.

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "reload_os.hpp"

namespace fs = std::filesystem;

namespace reload_os {

// The copy is removed once it is mapped: the library stays, and nothing is left behind.
Library* load_copy(const fs::path& path, std::string& error) {
    static int loads = 0;
    std::error_code failure;
    const fs::path copy = fs::temp_directory_path(failure) /
                          (path.filename().string() + "." + std::to_string(getpid()) + "." + std::to_string(++loads));
    if (!failure) {
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing, failure);
    }
    if (failure) {
        error = "could not copy " + path.string() + " to " + copy.string() + ": " + failure.message();
        return nullptr;
    }
    void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        error = dlerror();
    }
    fs::remove(copy, failure);
    // What the loader said of the copy is said of the build.
    const std::string copied = copy.string();
    for (std::size_t at = error.find(copied); at != std::string::npos; at = error.find(copied, at + 1)) {
        error.replace(at, copied.size(), path.string());
    }
    return static_cast<Library*>(library);
}

void* function(Library* library, const char* name) { return dlsym(library, name); }

void unload(Library* library) { dlclose(library); }

fs::path program_directory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

namespace {

volatile std::sig_atomic_t reload_requested = 0;

}  // namespace

void take_reload_requests() {
    struct sigaction reload{};
    reload.sa_handler = [](int /*signal*/) { reload_requested = 1; };
    reload.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &reload, nullptr);
}

bool reload_asked() {
    if (reload_requested == 0) {
        return false;
    }
    reload_requested = 0;
    return true;
}

void start_again(char** arguments) {
    std::fflush(nullptr);
    // A request that comes before the new program takes them would end it;
    // ignored, it is lost, and the new program loads the latest code anyway.
    std::signal(SIGUSR1, SIG_IGN);
    execv("/proc/self/exe", arguments);
    std::fprintf(stderr, "Error: the program could not start again: %s\n", std::strerror(errno));
    std::_Exit(EXIT_FAILURE);
}

}  // namespace reload_os
