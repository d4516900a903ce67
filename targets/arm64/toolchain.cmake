# Cross-builds for 64-bit Arm Linux, such as Raspberry Pi OS (64-bit), with
# Debian's cross compiler and the arm64 libraries of Debian's multiarch, and
# runs the result here under qemu-user (targets/arm64/qemu-run.sh). raylib's DRM
# platform builds with it too (the drm presets).
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Targets.cmake")
game_target_default(arm64)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

find_program(ARM64_CXX_COMPILER aarch64-linux-gnu-g++)
if(NOT ARM64_CXX_COMPILER)
  target_field(packages arm64 compiler)
  list(JOIN packages " " packages)
  target_field(setup "${GAME_TARGET}" setup)
  message(FATAL_ERROR "The ${GAME_TARGET} build needs Debian's cross compiler, which is missing. Install it with: "
                      "apt-get install --no-install-recommends ${packages}\n"
                      "(or run scripts/setup.sh ${setup}, which also names the arm64 libraries it needs)")
endif()
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER "${ARM64_CXX_COMPILER}")
# Multiarch keeps the arm64 libraries in /usr/lib/aarch64-linux-gnu, beside this machine's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

target_field(launcher arm64 launcher)
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR "${TARGETS_DIR}/../${launcher}" ABSOLUTE)

