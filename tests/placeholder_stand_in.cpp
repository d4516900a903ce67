// Preloaded into the program in place of raylib's CloseWindow: it logs a
// line longer than any of raylib's own, which the program's log must write
// whole, then a fatal error through raylib, as raylib does when it cannot go on.

#include <string>

#include "raylib.h"

extern "C" void CloseWindow() {
    TraceLog(LOG_WARNING, "CloseWindow stand-in: %s", std::string(LONG_LOG_LINE_SIZE, 'x').c_str());
    TraceLog(LOG_FATAL, "CloseWindow stand-in: cannot go on");
}
