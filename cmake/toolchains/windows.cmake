# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads),
# runs the result under wine, and links everything statically, so that
# app.exe needs nothing beside it on a stock Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh")

# What a static raylib and its bundled GLFW take from Windows.
set(RAYLIB_SYSTEM_LIBRARIES opengl32 gdi32 winmm)

# The cases of the test suite that mean the same under wine: not those that
# set the program's buffering with stdbuf, which cannot reach a Windows C
# runtime, nor the one that preloads a library into it.
set(HOST_TESTS_FILTER "-*/UndeliverableOutput.*/*Line:*/UndeliverableOutput.*/*Unbuffered:*/UndeliverableOutput.*/*ShortBuffer:ClosedStreams.*:FatalRaylibLog.*")
set(HOST_TESTS_LABEL windows)
