# Cross-builds for 64-bit Arm Linux, such as Raspberry Pi OS (64-bit), with
# Debian's cross compiler and the arm64 libraries of Debian's multiarch, and
# runs the result here under qemu-user (scripts/qemu-run.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

find_program(ARM64_CXX_COMPILER aarch64-linux-gnu-g++)
if(NOT ARM64_CXX_COMPILER)
  message(FATAL_ERROR "The arm64 build needs Debian's cross compiler, which is missing. Install it with: "
                      "apt-get install --no-install-recommends g++-aarch64-linux-gnu gcc-aarch64-linux-gnu\n"
                      "(or run scripts/setup.sh --arm64, which also names the arm64 libraries and qemu)")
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

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../scripts/qemu-run.sh")

