// A game at its smallest, for the cases about closing one from outside:
//     looping_game READY_FILE LINE [stuck]
// opens a window, writes LINE without flushing it, and runs the starter's
// frame loop, making READY_FILE in its first frame. With "stuck", that frame
// does not return, as in a game that hangs.

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "frame_loop.hpp"
#include "raylib.h"

namespace {

// raylib logs to standard output, which carries the game's line alone here.
void log_to_standard_error(int /*level*/, const char* text, va_list args) {
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: looping_game READY_FILE LINE [stuck]\n", stderr);
        return EXIT_FAILURE;
    }
    const char* ready_file = argv[1];
    SetTraceLogCallback(log_to_standard_error);
    InitWindow(200, 200, "looping game");
    if (!IsWindowReady()) {
        return EXIT_FAILURE;
    }
    std::printf("%s\n", argv[2]);
    const bool stuck = argc > 3 && std::string_view(argv[3]) == "stuck";
    run_frame_loop([ready_file, stuck, ready = false]() mutable {
        if (!ready) {
            std::FILE* file = std::fopen(ready_file, "w");
            ready = file != nullptr && std::fclose(file) == 0;
            if (stuck) {
                std::this_thread::sleep_for(std::chrono::minutes(1));
            }
        }
        BeginDrawing();
        ClearBackground(RAYWHITE);
        EndDrawing();
    });
    CloseWindow();
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
