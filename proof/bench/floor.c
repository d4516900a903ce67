/* The least a raylib program can do, to measure the program against: open
   the same window and close it again. */
#include "raylib.h"

int main(void) {
    InitWindow(600, 600, "He");
    CloseWindow();
    return 0;
}
