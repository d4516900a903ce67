// What the program that reloads a game's code (reload_host.cpp) takes from
// its system: the code's library, loaded from a copy of its own; the
// requests for a reload; and a start anew. Their bodies are in
// source/reload_linux.cpp and in a target's own folder, such as Windows',
// which its module names (RELOAD_SOURCES, cmake/HotReload.cmake).
#pragma once

#include <filesystem>
#include <string>

namespace reload_os {

// A library as loaded, with what its system keeps of it.
struct Library;

// Loads the library at the path from a copy of its own, which leaves the
// path free for the next build: the loader takes a path it has loaded before
// for the library it holds, and Windows keeps a loaded library's file from
// being written. Null when it does not load, with the loader's reason, said
// of the path, in error.
Library* load_copy(const std::filesystem::path& path, std::string& error);

// The function of that name in the library, or null.
void* function(Library* library, const char* name);

void unload(Library* library);

// The directory of the program's own file, where the game's code is.
std::filesystem::path program_directory();

// From then on a reload is asked for as scripts/watch.sh asks it: SIGUSR1
// on Linux; on Windows, which has no such signal, the file
// GAME_RELOAD_REQUEST beside the program, which watch.sh writes.
void take_reload_requests();

// Whether a reload was asked for since the last call.
bool reload_asked();

// Runs the program anew in place of this one, with the same arguments, and
// does not return; a failure ends the program with an error. Where the
// system has no such call (Windows: a new process would not be the one
// watch.sh started, and stops), it returns, and the game is started again
// in this process.
void start_again(char** arguments);

}  // namespace reload_os
