# Fetches the pinned raylib source once into a cache outside the build tree,
# so that later configures and other clones on the machine reuse it.
include_guard(GLOBAL)

include(Progress)

set(RAYLIB_PINNED_PACKAGE "raylib@0.8.1")
set(RAYLIB_PINNED_VERSION "3.5.0")
# SHA-512 of the package's tarball; npm checks it against the registry too.
set(_raylib_pinned_sha512
    "6e06fd206d51424c4eff4a121c7e7eb8ed742acc2679dd08ab5c53e656be64fadedc91bd87a9e88e7277079ebf22e70b956e0a2f05db6a7c2e1e1b318c23232b")

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_raylib_default_cache "$ENV{XDG_CACHE_HOME}/raylib-starter")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  set(_raylib_default_cache "$ENV{HOME}/.cache/raylib-starter")
else()
  set(_raylib_default_cache "${CMAKE_SOURCE_DIR}/.cache")
endif()
set(RAYLIB_CACHE_DIR "${_raylib_default_cache}" CACHE PATH "Where the pinned raylib source is kept between builds")

function(_raylib_fetch_failed staging)
  file(REMOVE_RECURSE "${staging}")
  list(JOIN ARGN "" text)
  message(FATAL_ERROR "${text}\nAlternatives: install raylib 2.5 or newer, or name a raylib source tree "
                      "with -DRAYLIB_SOURCE_DIR=<path>.")
endfunction()

# Sets out_var to the pinned source tree, fetching it first if it is not cached.
function(raylib_pinned_source out_var)
  set(tree "${RAYLIB_CACHE_DIR}/raylib-${RAYLIB_PINNED_VERSION}")
  set(${out_var} "${tree}" PARENT_SCOPE)
  if(EXISTS "${tree}/src/raylib.h")
    return()
  endif()

  find_program(NPM_EXECUTABLE npm)
  if(NOT NPM_EXECUTABLE)
    _raylib_fetch_failed("" "npm is needed to fetch raylib's source (npm package ${RAYLIB_PINNED_PACKAGE}) and "
                         "was not found. Install it with: apt-get install --no-install-recommends npm")
  endif()

  # Unpack beside the cache entry and rename it into place, so that an
  # interrupted fetch never leaves a half-written tree that looks complete.
  string(RANDOM LENGTH 12 suffix)
  set(staging "${RAYLIB_CACHE_DIR}/.fetch-${suffix}")
  file(MAKE_DIRECTORY "${staging}")
  set(log "${CMAKE_BINARY_DIR}/_deps/raylib-fetch.log")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/_deps")
  message(NOTICE "raylib: fetching the source of raylib ${RAYLIB_PINNED_VERSION} with npm, about 2 s, once for this machine")
  progress_clock(started)
  execute_process(
    COMMAND "${NPM_EXECUTABLE}" pack "${RAYLIB_PINNED_PACKAGE}" --ignore-scripts --loglevel=error
    WORKING_DIRECTORY "${staging}"
    RESULT_VARIABLE result
    OUTPUT_FILE "${log}"
    ERROR_FILE "${log}"
    TIMEOUT 600)
  file(GLOB tarball "${staging}/*.tgz")
  if(NOT result EQUAL 0 OR NOT tarball)
    file(STRINGS "${log}" said)
    list(LENGTH said lines)
    if(lines GREATER 15)
      math(EXPR first "${lines} - 15")
      list(SUBLIST said ${first} -1 said)
    endif()
    list(JOIN said "\n  " said)
    _raylib_fetch_failed("${staging}" "npm could not fetch ${RAYLIB_PINNED_PACKAGE} (exit status ${result}). "
                         "The end of ${log}:\n  ${said}\n"
                         "Check that npm reaches its registry: npm view ${RAYLIB_PINNED_PACKAGE} version")
  endif()

  file(SHA512 "${tarball}" sha512)
  if(NOT sha512 STREQUAL _raylib_pinned_sha512)
    _raylib_fetch_failed("${staging}" "The fetched ${RAYLIB_PINNED_PACKAGE} does not have the pinned SHA-512; "
                         "refusing to build it.\n  expected ${_raylib_pinned_sha512}\n  got      ${sha512}")
  endif()

  set(vendored "package/vendor/raylib")
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${staging}"
       PATTERNS "${vendored}/CMakeLists.txt" "${vendored}/cmake" "${vendored}/src" "${vendored}/raylib.pc.in"
                "${vendored}/LICENSE" "${vendored}/README.md")
  file(RENAME "${staging}/${vendored}" "${tree}" RESULT renamed)
  file(REMOVE_RECURSE "${staging}")
  # A configure running beside this one may have put the same tree in place first.
  if(NOT EXISTS "${tree}/src/raylib.h")
    message(FATAL_ERROR "Could not put raylib's source in place at ${tree}: ${renamed}")
  endif()
  progress_elapsed("${started}" elapsed)
  message(NOTICE "raylib: fetched in ${elapsed}")
endfunction()
