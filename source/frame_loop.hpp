// A game's frame loop in the one form that runs on the desktop, under wine
// and in the browser:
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
// tab cannot be blocked, and raylib's WindowShouldClose there needs an
// asynchronous build that Debian's Emscripten cannot make with the page's
// exceptions: the browser calls the frame once a display refresh instead,
// until the page is left, and the code after the loop never runs there.
#pragma once

#include "platform.hpp"
#include "raylib.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <utility>
#endif

template <typename Frame>
void run_frame_loop(Frame frame) {
#ifdef __EMSCRIPTEN__
    // The page's for as long as it is open: never deleted.
    auto* kept = new Frame(std::move(frame));
    emscripten_set_main_loop_arg([](void* loop_frame) { (*static_cast<Frame*>(loop_frame))(); }, kept, 0, 1);
#else
    const platform::CloseRequests close_requests;
    SetTargetFPS(60);
    while (!WindowShouldClose() && !platform::CloseRequests::made()) {
        frame();
    }
#endif
}
