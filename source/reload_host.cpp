// The dev build's program of a game in the shape of reloadable.hpp: it keeps
// the game's state and loads the game's code, GAME_CODE_FILE beside it, and
// loads it again at the frame after a request, which scripts/watch.sh makes
// once a build has changed the code and not this program (reload_os.hpp).
// Code whose state is laid out otherwise cannot take the state: the program
// then restarts, new code and state. Code that does not load leaves the game
// as it was.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "frame_loop.hpp"
#include "os.hpp"
#include "raylib.h"
#include "reload_os.hpp"
#include "reloadable.hpp"

namespace {

namespace fs = std::filesystem;

struct Code {
    reload_os::Library* library = nullptr;
    const reloadable::Game* game = nullptr;
};

// Loads the library at the path, or says why it could not.
Code load(const fs::path& path, std::string& error) {
    reload_os::Library* library = reload_os::load_copy(path, error);
    if (library == nullptr) {
        return {};
    }
    void* entry = reload_os::function(library, "reloadable_game");
    if (entry == nullptr) {
        error = path.string() + " has no reloadable_game(): its code is not in the shape of reloadable.hpp";
        reload_os::unload(library);
        return {};
    }
    return {library, reinterpret_cast<const reloadable::Game* (*)()>(entry)()};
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
            reload_os::unload(code_.library);
            throw std::runtime_error(path_.string() + " was built for another form of this program; build both again");
        }
        try {
            start();
        } catch (...) {
            reload_os::unload(code_.library);
            throw;
        }
    }
    ~Host() {
        // A game whose restart opened no window has no state.
        if (state_ != nullptr) {
            end();
        }
        reload_os::unload(code_.library);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    Host(Host&&) = delete;
    Host& operator=(Host&&) = delete;

    void frame() {
        if (reload_os::reload_asked()) {
            reload();
        }
        code_.game->frame(state_);
    }

private:
    void reload() {
        std::string error;
        const Code next = load(path_, error);
        if (next.library == nullptr) {
            say("the new code did not load, so the game goes on with the code it had: " + error);
            return;
        }
        if (!reloadable::same_layout(*code_.game, *next.game)) {
            say("the new code lays out the game's state otherwise (" + layout(*code_.game) + ", now " +
                layout(*next.game) + "), so the program starts again");
            restart(next);
            return;
        }
        code_.game->before_reload(state_);
        next.game->after_reload(state_);
        reload_os::unload(code_.library);
        code_ = next;
        say("the game's code was reloaded, its state kept");
    }

    // The game's state, made and started by its code.
    void start() {
        state_ = ::operator new(code_.game->size, std::align_val_t(code_.game->alignment));
        code_.game->init(state_);
        // Closing a window that never opened crashes inside raylib: the game's close() is left out.
        if (!IsWindowReady()) {
            ::operator delete(state_, std::align_val_t(code_.game->alignment));
            state_ = nullptr;
            throw std::runtime_error("The window could not be opened; is a display available?");
        }
    }

    void end() {
        code_.game->close(state_);
        ::operator delete(state_, std::align_val_t(code_.game->alignment));
        state_ = nullptr;
    }

    // Ends the game as its end would, and runs the program anew in its
    // place, or, where the system cannot, starts the game again with the
    // next code.
    void restart(const Code& next) {
        end();
        reload_os::start_again(arguments_);
        reload_os::unload(code_.library);
        code_ = next;
        start();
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
    int status = EXIT_SUCCESS;
    try {
        // As in every program here: a closed standard stream stays closed, and lines end in a line feed alone.
        os::hold_closed_standard_descriptors();
        os::use_binary_standard_streams();
        reload_os::take_reload_requests();
        Host host(reload_os::program_directory() / GAME_CODE_FILE, argv);
        run_frame_loop([&host] { host.frame(); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        status = EXIT_FAILURE;
    }
    return std::fflush(stdout) == 0 ? status : EXIT_FAILURE;
}
