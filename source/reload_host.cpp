// The dev build's program of a game in the shape of reloadable.hpp: it keeps
// the game's state and loads the game's code, GAME_CODE_FILE beside it, and
// loads it again at the frame after a SIGUSR1, which scripts/watch.sh sends
// once a build has changed the code and not this program. Code whose state
// is laid out otherwise cannot take the state: the program then restarts,
// new code and state. Code that does not load leaves the game as it was.

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "frame_loop.hpp"
#include "raylib.h"
#include "reloadable.hpp"

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t reload_asked = 0;

struct Code {
    void* library = nullptr;
    const reloadable::Game* game = nullptr;
};

// Loads the library at the path, or says why it could not.
Code load(const fs::path& path, std::string& error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        error = dlerror();
        return {};
    }
    void* entry = dlsym(library, "reloadable_game");
    if (entry == nullptr) {
        error = path.string() + " has no reloadable_game(): its code is not in the shape of reloadable.hpp";
        dlclose(library);
        return {};
    }
    return {library, reinterpret_cast<const reloadable::Game* (*)()>(entry)()};
}

// The loader takes a path it has loaded before for the code it holds, so a
// new build is loaded from a copy of its own, removed once it is mapped.
Code load_copy(const fs::path& path, std::string& error) {
    static int loads = 0;
    std::error_code failure;
    const fs::path copy = fs::temp_directory_path(failure) /
                          (path.filename().string() + "." + std::to_string(getpid()) + "." + std::to_string(++loads));
    if (!failure) {
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing, failure);
    }
    if (failure) {
        error = "could not copy " + path.string() + " to " + copy.string() + ": " + failure.message();
        return {};
    }
    Code code = load(copy, error);
    fs::remove(copy, failure);
    // What the loader said of the copy is said of the build.
    const std::string copied = copy.string();
    for (std::size_t at = error.find(copied); at != std::string::npos; at = error.find(copied, at + 1)) {
        error.replace(at, copied.size(), path.string());
    }
    return code;
}

void say(const std::string& line) {
    std::fprintf(stderr, "reload: %s\n", line.c_str());
    std::fflush(stderr);
}

class Host {
public:
    Host(fs::path path, char** arguments) : path_(std::move(path)), arguments_(arguments) {
        std::string error;
        code_ = load(path_, error);
        if (code_.library == nullptr) {
            throw std::runtime_error("the game's code did not load: " + error);
        }
        if (code_.game->shape != reloadable::shape_version) {
            throw std::runtime_error(path_.string() + " was built for another form of this program; build both again");
        }
        state_ = ::operator new(code_.game->size, std::align_val_t(code_.game->alignment));
        code_.game->init(state_);
        // Closing a window that never opened crashes inside raylib: the game's close() is left out.
        if (!IsWindowReady()) {
            ::operator delete(state_, std::align_val_t(code_.game->alignment));
            dlclose(code_.library);
            throw std::runtime_error("The window could not be opened; is a display available?");
        }
    }
    ~Host() {
        code_.game->close(state_);
        ::operator delete(state_, std::align_val_t(code_.game->alignment));
        dlclose(code_.library);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    Host(Host&&) = delete;
    Host& operator=(Host&&) = delete;

    void frame() {
        if (reload_asked != 0) {
            reload_asked = 0;
            reload();
        }
        code_.game->frame(state_);
    }

private:
    void reload() {
        std::string error;
        const Code next = load_copy(path_, error);
        if (next.library == nullptr) {
            say("the new code did not load, so the game goes on with the code it had: " + error);
            return;
        }
        if (!reloadable::same_layout(*code_.game, *next.game)) {
            say("the new code lays out the game's state otherwise (" + layout(*code_.game) + ", now " +
                layout(*next.game) + "), so the program starts again");
            dlclose(next.library);
            restart();
        }
        code_.game->before_reload(state_);
        next.game->after_reload(state_);
        dlclose(code_.library);
        code_ = next;
        say("the game's code was reloaded, its state kept");
    }

    // Ends the game as its end would, and runs the program anew in its place.
    [[noreturn]] void restart() {
        code_.game->close(state_);
        std::fflush(nullptr);
        // A request that comes before the new program takes them would end it;
        // ignored, it is lost, and the new program loads the latest code anyway.
        std::signal(SIGUSR1, SIG_IGN);
        execv("/proc/self/exe", arguments_);
        std::fprintf(stderr, "Error: the program could not start again: %s\n", std::strerror(errno));
        std::_Exit(EXIT_FAILURE);
    }

    static std::string layout(const reloadable::Game& game) {
        return std::to_string(game.size) + " bytes aligned to " + std::to_string(game.alignment) + ", version " +
               std::to_string(game.layout) + ", shape " + std::to_string(game.shape);
    }

    fs::path path_;
    char** arguments_;
    Code code_;
    void* state_ = nullptr;
};

}  // namespace

int main(int /*argc*/, char** argv) {
    struct sigaction reload{};
    reload.sa_handler = [](int /*signal*/) { reload_asked = 1; };
    reload.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &reload, nullptr);
    int status = EXIT_SUCCESS;
    try {
        Host host(fs::read_symlink("/proc/self/exe").parent_path() / GAME_CODE_FILE, argv);
        run_frame_loop([&host] { host.frame(); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        status = EXIT_FAILURE;
    }
    return std::fflush(stdout) == 0 ? status : EXIT_FAILURE;
}
