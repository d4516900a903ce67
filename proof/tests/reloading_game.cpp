// A game in the shape of source/reloadable.hpp for the hot reload case and
// bench, which copy it into a project as source/game.cpp and edit it while
// it runs: it counts its frames in its state and says on standard output,
// every tenth frame, the count and what it drew. It is built only in such
// copies.

#include <cstdio>

#include "raylib.h"
#include "reloadable.hpp"

struct Game {
    int frames = 0;

    void init() { InitWindow(200, 200, "reloading game"); }
    void frame() {
        ++frames;
        BeginDrawing();
        ClearBackground(RAYWHITE);
        DrawCircle(100, 100, 50, RED);
        EndDrawing();
        if (frames % 10 == 0) {
            std::printf("frame %d: drew a circle\n", frames);
            std::fflush(stdout);
        }
    }
    void before_reload() {}
    void after_reload() {}
    void close() { CloseWindow(); }
};
RELOADABLE_GAME(Game, 1)
