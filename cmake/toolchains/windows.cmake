# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads),
# runs the result under wine, and links everything statically, so that
# the .exe needs nothing beside it on a stock Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(MINGW_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
if(NOT MINGW_CXX_COMPILER)
  message(FATAL_ERROR "The Windows build needs mingw-w64, which is missing. Install it with: "
                      "apt-get install --no-install-recommends g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix\n"
                      "(or run scripts/setup.sh --windows, which also installs wine to run the program)")
endif()
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER "${MINGW_CXX_COMPILER}")
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# A release .exe without its symbol table is half the size.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh")

# mingw-w64's C runtime and threads library, linked into the program: their
# notices travel with it.
set(WINDOWS_RUNTIME_LICENSE /usr/share/doc/mingw-w64-common/copyright)

# What a static raylib and its bundled GLFW take from Windows.
set(RAYLIB_SYSTEM_LIBRARIES opengl32 gdi32 winmm)

# The cases of the test suite that mean the same under wine. Its C runtime
# leaves standard output unbuffered on a device such as /dev/full or
# /dev/null, which also holds a closed stream (scripts/wine-run.sh), and
# stdbuf cannot reach it: of the undeliverable-output rows only the
# unbuffered ones apply. The fatal log case preloads a Linux library.
set(HOST_TESTS_FILTER "-*/UndeliverableOutput.*/*Default:*/UndeliverableOutput.*/*Line:*/UndeliverableOutput.*/*ShortBuffer:FatalRaylibLog.*")
set(HOST_TESTS_LABEL windows)
# The wine prefix is made before the tests, whose output must be the program's alone.
set(HOST_TESTS_SETUP "${CMAKE_CROSSCOMPILING_EMULATOR}" --prepare)
