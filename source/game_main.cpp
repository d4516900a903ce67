// The program of a game in the shape of reloadable.hpp, with its code linked
// in: every build but the dev build's, which reloads the code
// (reload_host.cpp). The state lives as long as the frame loop: on the web,
// for as long as the page is open.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "frame_loop.hpp"
#include "os.hpp"
#include "raylib.h"
#include "reloadable.hpp"

int main() {
    int status = EXIT_SUCCESS;
    try {
        // As in the dev build's program: a closed standard stream stays closed, and lines end in a line feed alone.
        os::hold_closed_standard_descriptors();
        os::use_binary_standard_streams();
        const reloadable::Game* game = reloadable_game();
        void* state = ::operator new(game->size, std::align_val_t(game->alignment));
        game->init(state);
        if (!IsWindowReady()) {
            std::fputs("Error: The window could not be opened; is a display available?\n", stderr);
            return EXIT_FAILURE;
        }
        run_frame_loop([game, state] { game->frame(state); });
        game->close(state);
        ::operator delete(state, std::align_val_t(game->alignment));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        status = EXIT_FAILURE;
    }
    return std::fflush(stdout) == 0 ? status : EXIT_FAILURE;
}
