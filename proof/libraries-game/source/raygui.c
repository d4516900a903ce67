// raygui's implementation, built as the C it is written in.
#define RAYGUI_IMPLEMENTATION
#include "raygui/src/raygui.h"
