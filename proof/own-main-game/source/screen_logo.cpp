/*
 * Times the logo screen by counting its updates.
 */
#include "screens.hpp"

static int framesCounter = 0;

void InitLogoScreen() { framesCounter = 0; }

void UpdateLogoScreen() { framesCounter++; }

void DrawLogoScreen() {
    DrawRectangle(0, 0, GetScreenWidth(), GetScreenHeight(), RAYWHITE);
    DrawText("raylib", GetScreenWidth() / 2 - 40, GetScreenHeight() / 2 - 10, 20, BLACK);
}

// First true after the 31st update, about half a second at 60 a second.
bool FinishLogoScreen() { return framesCounter > 30; }
