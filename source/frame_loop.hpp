// A game's frame loop in the one form that runs on every target:
//
//     run_frame_loop([] {
//         BeginDrawing();
//         ClearBackground(RAYWHITE);
//         DrawText("Hello", 20, 20, 20, DARKGRAY);
//         EndDrawing();
//     });
//
// The loop keeps its own copy of the frame for as long as it runs, so a
// frame that keeps state holds it by value, in a mutable lambda such as
// [scene = load_scene()]() mutable { ... }: in the browser the loop goes on
// once main has been left, and a reference to one of main's variables would
// dangle.
//
// On the desktop it calls the frame 60 times a second until the window is
// asked to close (its close button, or Esc) or the program is (Ctrl+C, or
// SIGTERM), and returns, so CloseWindow comes next and the program's output
// is still delivered; a second Ctrl+C ends the program at once. A browser
// tab cannot be blocked: the browser calls the frame once a display refresh
// instead, until the page is left, and the code after the loop never runs
// there. Each target's form is os::run_frames.
#pragma once

#include <utility>

#include "os.hpp"

template <typename Frame>
void run_frame_loop(Frame frame) {
    os::run_frames({[](void* kept) { (*static_cast<Frame*>(kept))(); },
                    [](void* kept) { delete static_cast<Frame*>(kept); }, new Frame(std::move(frame))});
}
