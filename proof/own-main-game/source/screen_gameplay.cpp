/*
 * Moves the shared texture a fixed step each frame and turns it back at the window's edges.
 */
#include "screens.hpp"

static Vector2 position{0.0f, 0.0f};
static Vector2 speed{3.0f, 2.0f};

void InitGameplayScreen() { position = Vector2{(float)GetScreenWidth() / 2, (float)GetScreenHeight() / 2}; }

void UpdateGameplayScreen() {
    position.x += speed.x;
    position.y += speed.y;
    // The position is the tile's top-left corner, hence the tile's width off the right limit.
    if (position.x < 0 || position.x > GetScreenWidth() - tile.width) speed.x = -speed.x;
    if (position.y < 0 || position.y > GetScreenHeight() - tile.height) speed.y = -speed.y;
}

void DrawGameplayScreen() {
    ClearBackground(DARKBLUE);
    DrawTexture(tile, (int)position.x, (int)position.y, WHITE);
    DrawText("gameplay", 20, 20, 20, RAYWHITE);
}
