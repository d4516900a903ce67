# use_raylib() (below), which each target's module calls, provides
# raylib::raylib, a shared raylib with the platform and graphics
# definitions raylib publishes (cmake/RaylibDefinitions.cmake),
# RAYLIB_LIBRARY_FILE, its library file, RAYLIB_VERSION, its version (read
# first as the version the project chooses, in CMakeLists.txt),
# RAYLIB_OPENGL_VERSION, the level it was built for where that is known, and
# RAYLIB_PINNED_TREE, the pinned source tree when that is the one built,
# from the first of:
#   1. a raylib source tree named in RAYLIB_SOURCE_DIR, built here;
#   2. an installed raylib, RAYLIB_OLDEST_INSTALLED or newer, found as a
#      CMake package or by pkg-config, of the version RAYLIB_VERSION chooses
#      where that is not the default;
#   3. where RAYLIB_VERSION, the project's choice, names another version than
#      the pinned one's: that version's release tarball, fetched once into
#      RAYLIB_CACHE_DIR and built here;
#   4. the pinned raylib source, fetched once into RAYLIB_CACHE_DIR and built here.
include_guard(GLOBAL)

set(RAYLIB_OLDEST_INSTALLED 2.5) # the oldest installed raylib the program builds with

include(RaylibBuild)
include(RaylibDefinitions)
include(RaylibFetch)

set(RAYLIB_SOURCE_DIR "" CACHE PATH "A raylib source tree to build instead of any other raylib")
option(RAYLIB_USE_INSTALLED "Use an installed raylib ${RAYLIB_OLDEST_INSTALLED} or newer when one is found" ON)

# The arguments that choose this raylib again in another configure of the
# project, such as those of its other forms that the suites build.
set(RAYLIB_CHOICE_ARGS "-DRAYLIB_CACHE_DIR=${RAYLIB_CACHE_DIR}" "-DRAYLIB_SOURCE_DIR=${RAYLIB_SOURCE_DIR}"
                       "-DRAYLIB_URL=${RAYLIB_URL}" "-DRAYLIB_SHA256=${RAYLIB_SHA256}")

# The choice is the MAJOR.MINOR of a version with a row; a project that makes
# none gets the pinned one.
string(REGEX MATCH "^[0-9]+\\.[0-9]+" _raylib_default "${RAYLIB_PINNED_VERSION}")
if(NOT DEFINED RAYLIB_VERSION)
  set(RAYLIB_VERSION "${_raylib_default}")
endif()
set(_raylib_releases "")
foreach(_raylib_row IN LISTS RAYLIB_SOURCE_VERSIONS)
  string(REPLACE "." "_" _raylib_key "${_raylib_row}")
  if(RAYLIB_${_raylib_key}_URL)
    list(APPEND _raylib_releases "${_raylib_row}")
  endif()
endforeach()
set(_raylib_release "")
if(RAYLIB_VERSION IN_LIST _raylib_releases)
  set(_raylib_release "${RAYLIB_VERSION}")
elseif(NOT RAYLIB_VERSION STREQUAL _raylib_default)
  list(JOIN _raylib_releases ", " _raylib_releases)
  message(FATAL_ERROR "RAYLIB_VERSION, the raylib the project chooses in CMakeLists.txt, is \"${RAYLIB_VERSION}\"; "
                      "choose ${_raylib_default}, the default, fetched with npm, or one of ${_raylib_releases}, "
                      "fetched as raylib's release tarball (cmake/RaylibVersions.cmake has their rows).")
endif()

# Sets out_var to the shared raylib among the libraries, or to nothing: an
# installed raylib counts only as a shared library.
function(_raylib_shared_library libraries out_var)
  set(${out_var} "" PARENT_SCOPE)
  foreach(library IN LISTS libraries)
    if(library MATCHES "raylib[^/]*\\${CMAKE_SHARED_LIBRARY_SUFFIX}(\\.[0-9.]+)?$")
      set(${out_var} "${library}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Sets out_var to whether an installed raylib of the version is one to use:
# with the default choice, any (RAYLIB_OLDEST_INSTALLED or newer, as
# asked); with another, one of the chosen MAJOR.MINOR.
function(_raylib_installed_fits version out_var)
  string(REGEX MATCH "^[0-9]+\\.[0-9]+" major_minor "${version}")
  if(NOT _raylib_release OR major_minor STREQUAL _raylib_release)
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# What a use_raylib() call gives its caller: the raylib chosen and what it was built as.
set(_raylib_outputs RAYLIB_LIBRARY_FILE RAYLIB_VERSION RAYLIB_GLFW RAYLIB_PLATFORM RAYLIB_OPENGL_VERSION
                    RAYLIB_CONFIGURE_LOG RAYLIB_PINNED_TREE RAYLIB_LIBRARY_TYPE)
macro(_raylib_chosen)
  foreach(_raylib_output IN LISTS _raylib_outputs)
    set(${_raylib_output} "${${_raylib_output}}" PARENT_SCOPE)
  endforeach()
  return()
endmacro()

# Chooses raylib as above for the target's module, which says what its
# target takes (targets/NAME/target.cmake, in its target_raylib()):
#   STATIC              a static raylib, for a target without shared libraries
#   NO_INSTALLED        never an installed raylib: one of this machine cannot run there
#   PLATFORM_OPENGL     no OpenGL level asked of raylib: its platform has one of its own
#   BUILD_TYPE TYPE     raylib's build type, over RAYLIB_BUILD_TYPE
#   ARGS ARG...         arguments for raylib's own configure, such as its PLATFORM
#   SYSTEM_LIBRARIES    the system libraries a static raylib needs there
#   GLFW_HEADER PATH    the header of the GLFW the target's toolchain brings, which raylib
#                       takes there, named GLFW_NAME; GLFW_ADVICE says what to do when it
#                       lacks what the raylib calls
function(use_raylib)
  cmake_parse_arguments(PARSE_ARGV 0 arg "STATIC;NO_INSTALLED;PLATFORM_OPENGL"
                        "BUILD_TYPE;GLFW_HEADER;GLFW_NAME;GLFW_ADVICE" "ARGS;SYSTEM_LIBRARIES")
  if(arg_STATIC)
    set(RAYLIB_LIBRARY_TYPE STATIC)
  endif()
  if(arg_PLATFORM_OPENGL)
    set(RAYLIB_OPENGL_VERSION "")
  endif()
  if(arg_BUILD_TYPE)
    set(RAYLIB_BUILD_TYPE "${arg_BUILD_TYPE}")
  endif()
  set(RAYLIB_TARGET_ARGS ${arg_ARGS})
  set(RAYLIB_SYSTEM_LIBRARIES ${arg_SYSTEM_LIBRARIES})
  set(RAYLIB_TARGET_GLFW "${arg_GLFW_HEADER}" "${arg_GLFW_NAME}" "${arg_GLFW_ADVICE}")
  if(RAYLIB_SOURCE_DIR)
    if(NOT EXISTS "${RAYLIB_SOURCE_DIR}/CMakeLists.txt" OR NOT EXISTS "${RAYLIB_SOURCE_DIR}/src/raylib.h")
      message(FATAL_ERROR "RAYLIB_SOURCE_DIR is ${RAYLIB_SOURCE_DIR}, which is not a raylib source tree "
                          "(it needs CMakeLists.txt and src/raylib.h at its top).")
    endif()
    # The tree is the user's and may change, so its build is checked every time.
    raylib_build_from_source("${RAYLIB_SOURCE_DIR}" TRUE "the source tree named in RAYLIB_SOURCE_DIR")
    _raylib_chosen()
  endif()

  if(RAYLIB_USE_INSTALLED AND NOT arg_NO_INSTALLED)
    find_package(raylib ${RAYLIB_OLDEST_INSTALLED} CONFIG QUIET)
    _raylib_installed_fits("${raylib_VERSION}" _raylib_fits)
    if(raylib_FOUND AND TARGET raylib AND _raylib_fits)
      get_target_property(_raylib_location raylib LOCATION)
      _raylib_shared_library("${_raylib_location}" RAYLIB_LIBRARY_FILE)
      # The package names the versioned file; the link name beside it leads through the
      # name the program asks for at run time, which a shipped tree needs too.
      get_filename_component(_raylib_link "${_raylib_location}" DIRECTORY)
      string(APPEND _raylib_link "/${CMAKE_SHARED_LIBRARY_PREFIX}raylib${CMAKE_SHARED_LIBRARY_SUFFIX}")
      file(REAL_PATH "${_raylib_link}" _raylib_link_target)
      file(REAL_PATH "${_raylib_location}" _raylib_location_target)
      if(RAYLIB_LIBRARY_FILE AND _raylib_link_target STREQUAL _raylib_location_target)
        set(RAYLIB_LIBRARY_FILE "${_raylib_link}")
      endif()
      if(RAYLIB_LIBRARY_FILE)
        raylib_complete_definitions(raylib "${RAYLIB_LIBRARY_FILE}")
        add_library(raylib::raylib ALIAS raylib)
        set(RAYLIB_VERSION "${raylib_VERSION}")
        # Its level is its own: RAYLIB_OPENGL_VERSION asks only a raylib built here.
        set(RAYLIB_OPENGL_VERSION "")
        message(STATUS "raylib: ${raylib_VERSION}, installed, found as a CMake package: ${RAYLIB_LIBRARY_FILE}")
        _raylib_chosen()
      endif()
    endif()

    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
      pkg_check_modules(RAYLIB_PC QUIET IMPORTED_TARGET GLOBAL "raylib>=${RAYLIB_OLDEST_INSTALLED}")
      _raylib_shared_library("${RAYLIB_PC_LINK_LIBRARIES}" RAYLIB_LIBRARY_FILE)
      _raylib_installed_fits("${RAYLIB_PC_VERSION}" _raylib_fits)
      if(RAYLIB_PC_FOUND AND RAYLIB_LIBRARY_FILE AND _raylib_fits)
        raylib_complete_definitions(PkgConfig::RAYLIB_PC "${RAYLIB_LIBRARY_FILE}")
        add_library(raylib::raylib ALIAS PkgConfig::RAYLIB_PC)
        set(RAYLIB_VERSION "${RAYLIB_PC_VERSION}")
        set(RAYLIB_OPENGL_VERSION "")
        message(STATUS "raylib: ${RAYLIB_PC_VERSION}, installed, found by pkg-config: ${RAYLIB_LIBRARY_FILE}")
        _raylib_chosen()
      endif()
    endif()
  endif()

  if(_raylib_release)
    raylib_release_source("${_raylib_release}" _raylib_tree _raylib_origin)
    raylib_tree_version("${_raylib_tree}" _raylib_fetched)
    string(REGEX MATCH "^[0-9]+\\.[0-9]+" _raylib_fetched_line "${_raylib_fetched}")
    if(NOT _raylib_fetched_line STREQUAL _raylib_release)
      message(FATAL_ERROR "The source from ${_raylib_origin}, is raylib ${_raylib_fetched}, not the "
                          "${_raylib_release} that RAYLIB_VERSION chooses in CMakeLists.txt: name a tarball of raylib "
                          "${_raylib_release} in RAYLIB_URL and RAYLIB_SHA256, or choose ${_raylib_fetched_line}.")
    endif()
    raylib_build_from_source("${_raylib_tree}" FALSE "${_raylib_origin}")
    _raylib_chosen()
  endif()

  raylib_pinned_source(RAYLIB_PINNED_TREE)
  raylib_build_from_source("${RAYLIB_PINNED_TREE}" FALSE
                           "the pinned source of npm package ${RAYLIB_PINNED_PACKAGE}, cached in ${RAYLIB_PINNED_TREE}")
  _raylib_chosen()
endfunction()
