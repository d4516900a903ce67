// The shape of a game whose code the dev build reloads while it runs, on
// each save under scripts/run.sh --watch, keeping the game's state:
//
//     struct Game {
//         int frames = 0;  // the state: the members, kept across a reload
//
//         void init() { InitWindow(800, 450, "My game"); }  // once, at the start
//         void frame() {                                     // 60 times a second
//             ++frames;
//             BeginDrawing();
//             ClearBackground(RAYWHITE);
//             DrawText(TextFormat("frame %d", frames), 20, 20, 20, DARKGRAY);
//             EndDrawing();
//         }
//         void before_reload() {}  // the old code's last call
//         void after_reload() {}   // the new code's first call
//         void close() { CloseWindow(); }  // once, at the end
//     };
//     RELOADABLE_GAME(Game, 1)
//
// and, in CMakeLists.txt, add_reloadable_game(${PROJECT_NAME} SOURCES...) in
// place of add_executable (cmake/HotReload.cmake). Release builds, the page
// and every cross target but Windows' dev build link the game into the
// program (source/game_main.cpp), which runs it with run_frame_loop; the dev
// builds keep the state in the program (source/reload_host.cpp) and load the
// code.
//
// The state lives on in the same memory, so a reload keeps what is plain
// data: numbers, raylib's textures and sounds, containers and strings. It
// cannot keep what points into the old code, which is unloaded: virtual
// functions (refused here), function pointers, lambdas in std::function, a
// const char* to a string literal, a callback given to raylib (unset it in
// before_reload, set it again in after_reload). The code's own globals and
// statics are not the state: a reload may start them afresh. New code whose
// state differs in size, alignment or version (the second argument) restarts
// the program, new state and all: bump the version whenever the members
// change, as one added in padding or two swapped keep the size. On the web
// close() never runs: the browser drives the frames until the page is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace reloadable {

// This table's own version: code built for another one cannot run in the host.
constexpr std::uint32_t shape_version = 1;

// What the game's code gives the program that runs it: the layout of its
// state, and its calls, each given the state's memory.
struct Game {
    std::uint32_t shape;
    std::size_t size;
    std::size_t alignment;
    std::uint32_t layout;
    void (*init)(void* state);  // constructs the state, then its init()
    void (*frame)(void* state);
    void (*before_reload)(void* state);
    void (*after_reload)(void* state);
    void (*close)(void* state);  // its close(), then destroys the state
};

// Whether a state laid out for one can be taken by the other.
constexpr bool same_layout(const Game& one, const Game& other) {
    return one.shape == other.shape && one.size == other.size && one.alignment == other.alignment &&
           one.layout == other.layout;
}

// The table of a game's struct, which RELOADABLE_GAME gives the program.
template <typename Type>
constexpr Game game_of(std::uint32_t layout) {
    static_assert(!std::is_polymorphic_v<Type>,
                  "a reload unloads the code that virtual functions point into; keep them out of the state");
    return Game{shape_version,
                sizeof(Type),
                alignof(Type),
                layout,
                [](void* state) { (new (state) Type{})->init(); },
                [](void* state) { static_cast<Type*>(state)->frame(); },
                [](void* state) { static_cast<Type*>(state)->before_reload(); },
                [](void* state) { static_cast<Type*>(state)->after_reload(); },
                [](void* state) {
                    static_cast<Type*>(state)->close();
                    static_cast<Type*>(state)->~Type();
                }};
}

}  // namespace reloadable

// The game's code, by the name the program looks it up by.
extern "C" const reloadable::Game* reloadable_game();

#define RELOADABLE_GAME(Type, layout_version)                                                 \
    extern "C" const reloadable::Game* reloadable_game() {                                    \
        static constexpr reloadable::Game game = reloadable::game_of<Type>((layout_version)); \
        return &game;                                                                         \
    }
