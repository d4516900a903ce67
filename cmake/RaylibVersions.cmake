# What each raylib version this project builds from source takes, as read
# from that version's own CMake build: one row a version, matched by its
# MAJOR.MINOR. A tree of a version with no row is refused by its version; a
# new raylib is supported by adding its row, once its build has been read.
#   LIBRARY        how raylib is told the library type: SHARED_STATIC (its
#                  own SHARED and STATIC options) or BUILD_SHARED_LIBS
#   OPENGL         the OPENGL_VERSION values it takes
#   EXTERNAL_GLFW  the oldest installed GLFW that USE_EXTERNAL_GLFW=ON takes
#   BUNDLED_GLFW   the GLFW its upstream tree holds in src/external/glfw
#   PLATFORMS      the PLATFORM values it takes that this project builds for
#   WEB_GLFW_CALLS GLFW functions its web platform calls that an older GLFW
#                  of a web toolchain lacks
#   URL            the address of its release tarball, where the project's
#                  RAYLIB_VERSION chooses it (the pinned one comes from npm)
#   SHA256         that tarball's SHA-256, where a published one is known
#   HEADERS        the headers its install puts in include/
include_guard(GLOBAL)

set(RAYLIB_SOURCE_VERSIONS "")

function(_raylib_version_row version)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "LIBRARY;EXTERNAL_GLFW;BUNDLED_GLFW;URL;SHA256"
                        "OPENGL;PLATFORMS;WEB_GLFW_CALLS;HEADERS")
  string(REPLACE "." "_" key "${version}")
  foreach(column LIBRARY OPENGL EXTERNAL_GLFW BUNDLED_GLFW PLATFORMS WEB_GLFW_CALLS URL SHA256 HEADERS)
    set(RAYLIB_${key}_${column} "${row_${column}}" PARENT_SCOPE)
  endforeach()
  set(RAYLIB_SOURCE_VERSIONS ${RAYLIB_SOURCE_VERSIONS} ${version} PARENT_SCOPE)
endfunction()

_raylib_version_row(3.5
  LIBRARY SHARED_STATIC
  OPENGL "3.3" "2.1" "1.1" "ES 2.0"
  EXTERNAL_GLFW 3.2.1
  BUNDLED_GLFW 3.4.0
  PLATFORMS Desktop Web DRM
  HEADERS raylib.h rlgl.h physac.h raymath.h raudio.h)
_raylib_version_row(5.5
  LIBRARY BUILD_SHARED_LIBS
  OPENGL "4.3" "3.3" "2.1" "1.1" "ES 2.0" "ES 3.0"
  EXTERNAL_GLFW 3.4
  BUNDLED_GLFW 3.4.0
  PLATFORMS Desktop Web DRM
  WEB_GLFW_CALLS glfwSetWindowAttrib glfwSetWindowContentScaleCallback
  HEADERS raylib.h rlgl.h raymath.h
  URL https://github.com/raysan5/raylib/archive/refs/tags/5.5.tar.gz
  # As Homebrew's raylib formula publishes it.
  SHA256 aea98ecf5bc5c5e0b789a76de0083a21a70457050ea4cc2aec7566935f5e258e)
# No SHA-256 of its release tarball is known here: it is fetched only with
# one the user names.
_raylib_version_row(6.0
  LIBRARY BUILD_SHARED_LIBS
  OPENGL "4.3" "3.3" "2.1" "1.1" "ES 2.0" "ES 3.0" "Software"
  EXTERNAL_GLFW 3.4
  BUNDLED_GLFW 3.4.0
  PLATFORMS Desktop Web DRM
  WEB_GLFW_CALLS glfwSetWindowAttrib glfwSetWindowContentScaleCallback
  HEADERS raylib.h rcamera.h rlgl.h raymath.h
  URL https://github.com/raysan5/raylib/archive/refs/tags/6.0.tar.gz)

# Sets out_var to the row key (MAJOR_MINOR) of the version, or stops
# configure naming the versions that have rows.
function(raylib_version_key version source_dir out_var)
  string(REGEX MATCH "^[0-9]+\\.[0-9]+" major_minor "${version}")
  if(NOT major_minor OR NOT major_minor IN_LIST RAYLIB_SOURCE_VERSIONS)
    list(JOIN RAYLIB_SOURCE_VERSIONS ", " known)
    message(FATAL_ERROR "The raylib tree at ${source_dir} is raylib \"${version}\"; this project builds raylib "
                        "${known} from source (cmake/RaylibVersions.cmake has a row for each). Name a tree of one "
                        "of them, or use an installed raylib.")
  endif()
  string(REPLACE "." "_" key "${major_minor}")
  set(${out_var} "${key}" PARENT_SCOPE)
endfunction()
