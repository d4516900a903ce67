// Preloaded into the program in place of raylib's CloseWindow: it logs a
// fatal error through raylib, as raylib does when it cannot go on.

#include "raylib.h"

extern "C" void CloseWindow() { TraceLog(LOG_FATAL, "CloseWindow stand-in: cannot go on"); }
