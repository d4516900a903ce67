// The least a C++ raylib program does, to measure the program against: it
// opens the same window and closes it again, and reports a failure from one
// try/catch, so that it carries the same C++ runtime and exception support.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "raylib.h"

int main() {
    try {
        InitWindow(600, 600, "He");
        if (!IsWindowReady()) {
            throw std::runtime_error("The window could not be opened");
        }
        CloseWindow();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        return 1;
    }
    return 0;
}
