# Libraries that the system's package manager installs, such as Debian's
# nlohmann-json3-dev, found by their CMake packages. Such a package is this
# machine's: a cross target looks only in its own root (its toolchain file's
# CMAKE_FIND_ROOT_PATH), where Debian puts nothing for most of them, so its
# configure stops in one line that names the target, instead of CMake's
# page about package files.
include_guard(GLOBAL)

# find_system_package(NAME [ARGUMENTS...]): find_package(NAME ARGUMENTS...),
# required. A macro, so that the package's variables are the caller's.
macro(find_system_package name)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    if(CMAKE_CROSSCOMPILING)
      message(FATAL_ERROR "${name} is not found for the ${GAME_TARGET} target: a system package serves this "
                          "machine alone; bring the library's sources into third_party/ (docs/first-edits.md)")
    endif()
    find_package(${name} ${ARGN} REQUIRED)
  endif()
endmacro()
