# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads),
# and runs the result under wine.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Targets.cmake")
game_target_default(windows)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(MINGW_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
if(NOT MINGW_CXX_COMPILER)
  target_field(packages windows compiler)
  list(JOIN packages " " packages)
  message(FATAL_ERROR "The Windows build needs mingw-w64, which is missing. Install it with: "
                      "apt-get install --no-install-recommends ${packages}\n"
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

target_field(launcher windows launcher)
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR "${TARGETS_DIR}/../${launcher}" ABSOLUTE)
