// The frame loop on the desktop (frame_loop.hpp), the same on every system
// whose window blocks the program's main thread.

#include <memory>

#include "os.hpp"
#include "raylib.h"

namespace os {

void run_frames(Frames frames) {
    const std::unique_ptr<void, void (*)(void*)> frame(frames.frame, frames.destroy);
    const CloseRequests close_requests;
    SetTargetFPS(60);
    while (!WindowShouldClose() && !CloseRequests::made()) {
        frames.call(frame.get());
    }
}

}  // namespace os
