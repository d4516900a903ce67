// Every header of the starter's, then raylib's own: none of the starter's
// may leave behind a macro of the system's headers that breaks raylib's,
// such as Windows' near and far, which raymath.h takes for parameter names.
// raylib 3.5's rlgl.h needs no define in C++ beside raylib.h: without
// RLGL_IMPLEMENTATION it only declares, and RLGL_STANDALONE, for use without
// raylib, would declare raylib's types a second time.

#include "frame_loop.hpp"
#include "os.hpp"
#include "raylib.h"
#include "raymath.h"
#include "rlgl.h"

namespace {

[[maybe_unused]] Matrix projection() { return MatrixPerspective(1.0, 1.0, 0.1, 100.0); }

}  // namespace
