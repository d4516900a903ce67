// A small game written the way raylib's own games are: its own main, a
// screen manager, and its assets in resources/.

#include "raylib.h"
#include "screens.hpp"

#if defined(PLATFORM_WEB)
#include <emscripten/emscripten.h>
#endif

// Each frame updates the current screen and then draws it, so the frame in which the logo finishes
// already shows the gameplay screen. The texture is loaded only after the window opens, because
// raylib needs the graphics context for it.
static const int screenWidth = 1280;
static const int screenHeight = 720;

Texture2D tile{};
static Screen currentScreen = Screen::Logo;

static void UpdateDrawFrame() {
    switch (currentScreen) {
    case Screen::Logo:
        UpdateLogoScreen();
        if (FinishLogoScreen()) {
            InitGameplayScreen();
            currentScreen = Screen::Gameplay;
        }
        break;
    case Screen::Gameplay:
        UpdateGameplayScreen();
        break;
    }

    BeginDrawing();
    switch (currentScreen) {
    case Screen::Logo:
        DrawLogoScreen();
        break;
    case Screen::Gameplay:
        DrawGameplayScreen();
        break;
    }
    EndDrawing();
}

int main() {
    InitWindow(screenWidth, screenHeight, "own main");
    tile = LoadTexture("resources/tile.png");
    InitLogoScreen();

#if defined(PLATFORM_WEB)
    // The final 1 keeps this call from returning, so in a web build the browser drives the frames
    // and the clean-up below is not reached.
    emscripten_set_main_loop(UpdateDrawFrame, 60, 1);
#else
    SetTargetFPS(60);
    while (!WindowShouldClose()) {
        UpdateDrawFrame();
    }
#endif

    UnloadTexture(tile);
    CloseWindow();
    return 0;
}
