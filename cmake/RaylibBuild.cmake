# Builds raylib from a source tree, in its own CMake project so that its
# global settings, tests and install rules stay its own. It is a shared
# library unless RAYLIB_LIBRARY_TYPE says STATIC, as targets without shared
# libraries need; RAYLIB_TARGET_ARGS holds what a target adds to raylib's
# own configure, and a toolchain file is passed on.
include_guard(GLOBAL)

include(ExternalProject)
include(RaylibDesktopPackages)

# One build type for raylib in every preset, so that their builds share
# compiled objects; raylib is rarely the code being debugged.
set(RAYLIB_BUILD_TYPE "Release" CACHE STRING "Build type of a raylib built here")
set(RAYLIB_LIBRARY_TYPE "SHARED" CACHE STRING "Kind of library a raylib built here is: SHARED or STATIC")
set_property(CACHE RAYLIB_LIBRARY_TYPE PROPERTY STRINGS SHARED STATIC)
if(NOT RAYLIB_LIBRARY_TYPE MATCHES "^(SHARED|STATIC)$")
  message(FATAL_ERROR "RAYLIB_LIBRARY_TYPE is ${RAYLIB_LIBRARY_TYPE}; it must be SHARED or STATIC.")
endif()

# Defines raylib::raylib from the tree at source_dir. always_build makes every
# build look for changes in the tree; origin says where the tree came from.
function(raylib_build_from_source source_dir always_build origin)
  raylib_require_desktop_packages()

  # Older trees define the version in config.h, newer ones in raylib.h.
  set(version "of unknown version")
  foreach(header raylib.h config.h)
    file(STRINGS "${source_dir}/src/${header}" version_line REGEX "^#define RAYLIB_VERSION[ \t]+\"")
    if(version_line)
      string(REGEX REPLACE "^#define RAYLIB_VERSION[ \t]+\"([^\"]*)\".*" "\\1" version "${version_line}")
      break()
    endif()
  endforeach()

  set(prefix "${CMAKE_BINARY_DIR}/_deps/raylib")
  set(install_dir "${prefix}/install")
  set(library "${install_dir}/lib/${CMAKE_${RAYLIB_LIBRARY_TYPE}_LIBRARY_PREFIX}raylib${CMAKE_${RAYLIB_LIBRARY_TYPE}_LIBRARY_SUFFIX}")
  if(RAYLIB_LIBRARY_TYPE STREQUAL "SHARED")
    set(linkage -DSHARED=ON -DSTATIC=OFF)
  else()
    set(linkage -DSHARED=OFF -DSTATIC=ON)
  endif()
  set(args
      -DCMAKE_BUILD_TYPE=${RAYLIB_BUILD_TYPE}
      -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
      -DCMAKE_INSTALL_LIBDIR=lib
      -DBUILD_EXAMPLES=OFF
      ${linkage}
      -DUSE_EXTERNAL_GLFW=IF_POSSIBLE
      ${RAYLIB_TARGET_ARGS})
  if(CMAKE_TOOLCHAIN_FILE)
    list(APPEND args "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}")
  endif()
  # GCC 14 and Clang 16 turned these C warnings into errors, which older raylib
  # trips; they stay warnings there. Every GCC and Clang accepts the flags, and
  # the user's CFLAGS are kept in front of them.
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    list(APPEND args "-DCMAKE_C_FLAGS_INIT=-Wno-error=incompatible-pointer-types -Wno-error=int-conversion -Wno-error=implicit-int")
  endif()

  ExternalProject_Add(raylib_build
    SOURCE_DIR "${source_dir}"
    PREFIX "${prefix}"
    INSTALL_DIR "${install_dir}"
    CMAKE_ARGS ${args}
    # A cache entry keeps a launcher that is a command with arguments in one piece.
    CMAKE_CACHE_ARGS "-DCMAKE_C_COMPILER_LAUNCHER:STRING=${CMAKE_C_COMPILER_LAUNCHER}"
    BUILD_ALWAYS ${always_build}
    BUILD_BYPRODUCTS "${library}"
    LOG_CONFIGURE ON
    LOG_BUILD ON
    LOG_INSTALL ON
    LOG_OUTPUT_ON_FAILURE ON)

  # The include directory must exist when the build is generated, before raylib is installed into it.
  file(MAKE_DIRECTORY "${install_dir}/include")
  add_library(raylib::raylib ${RAYLIB_LIBRARY_TYPE} IMPORTED GLOBAL)
  set_target_properties(raylib::raylib PROPERTIES
    IMPORTED_LOCATION "${library}"
    INTERFACE_INCLUDE_DIRECTORIES "${install_dir}/include")
  add_dependencies(raylib::raylib raylib_build)
  set(RAYLIB_LIBRARY_FILE "${library}" PARENT_SCOPE)

  if(glfw3_FOUND)
    set(glfw "the installed GLFW ${glfw3_VERSION}")
  else()
    set(glfw "raylib's bundled GLFW")
  endif()
  string(TOLOWER "${RAYLIB_LIBRARY_TYPE}" kind)
  message(STATUS "raylib: ${version}, built here as a ${kind} library with ${glfw}, from ${origin}")
endfunction()
