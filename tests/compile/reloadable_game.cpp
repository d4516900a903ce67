// A game in the shape of reloadable.hpp, much as docs/first-edits.md shows
// one, which every target compiles, as it does source/game_main.cpp, the
// program that links such a game in; this machine's build compiles
// source/reload_host.cpp, the dev build's program of it, too.

#include "raylib.h"
#include "reloadable.hpp"

namespace {

struct Game {
    int frames = 0;
    Texture2D tile{};

    void init() {
        InitWindow(800, 450, "My game");
        tile = LoadTexture("resources/tile.png");
    }
    void frame() {
        ++frames;
        BeginDrawing();
        ClearBackground(RAYWHITE);
        DrawTexture(tile, 20 + frames % 400, 60, WHITE);
        EndDrawing();
    }
    void before_reload() {}
    void after_reload() {}
    void close() const {
        UnloadTexture(tile);
        CloseWindow();
    }
};

}  // namespace

RELOADABLE_GAME(Game, 1)
