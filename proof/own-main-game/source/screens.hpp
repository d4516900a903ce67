// The game's screens, one file each, switched by main's screen manager, as
// raylib's games are laid out.
#pragma once

#include "raylib.h"

enum class Screen { Logo, Gameplay };

// What the screens share: the texture main loads once.
extern Texture2D tile;

void InitLogoScreen();
void UpdateLogoScreen();
void DrawLogoScreen();
bool FinishLogoScreen();

void InitGameplayScreen();
void UpdateGameplayScreen();
void DrawGameplayScreen();
