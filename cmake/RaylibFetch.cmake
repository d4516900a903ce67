# Fetches the pinned raylib source once into a cache outside the build tree,
# so that later configures and other clones on the machine reuse it.
include_guard(GLOBAL)

include(LeftBehind)
include(Progress)

set(RAYLIB_PINNED_PACKAGE "raylib@0.8.1")
set(RAYLIB_PINNED_VERSION "3.5.0")
# The longest npm may take to fetch it, in seconds.
set(_raylib_npm_bound 600)
# SHA-512 of the package's tarball; npm checks it against the registry too.
set(_raylib_pinned_sha512
    "6e06fd206d51424c4eff4a121c7e7eb8ed742acc2679dd08ab5c53e656be64fadedc91bd87a9e88e7277079ebf22e70b956e0a2f05db6a7c2e1e1b318c23232b")

# The cache's rule is scripts/cache-dir.sh's, which the scripts follow too:
# the environment's RAYLIB_CACHE_DIR, else XDG's cache folder, else ~/.cache.
# The option, once set, is this build's.
if(NOT RAYLIB_CACHE_DIR)
  execute_process(
    COMMAND "${CMAKE_CURRENT_LIST_DIR}/../scripts/cache-dir.sh"
    RESULT_VARIABLE _raylib_cache_result
    OUTPUT_VARIABLE _raylib_default_cache
    ERROR_VARIABLE _raylib_cache_said
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _raylib_cache_result EQUAL 0)
    message(FATAL_ERROR "No folder for raylib's cache: scripts/cache-dir.sh ended with \"${_raylib_cache_result}\". "
                        "${_raylib_cache_said}Or configure with -DRAYLIB_CACHE_DIR=<path>.")
  endif()
endif()
set(RAYLIB_CACHE_DIR "${_raylib_default_cache}" CACHE PATH
    "Where the pinned raylib source is kept between builds (default: scripts/cache-dir.sh's rule)")

function(_raylib_fetch_failed staging)
  if(staging)
    file(REMOVE_RECURSE "${staging}")
  endif()
  list(JOIN ARGN "" text)
  message(FATAL_ERROR "${text}\nAlternatives: install raylib 2.5 or newer, or name a raylib source tree "
                      "with -DRAYLIB_SOURCE_DIR=<path>.")
endfunction()

# The list of the tree's files with their SHA-256, inside the tree: a tree
# without it was never unpacked whole.
set(_raylib_manifest_name ".sha256sums")

# Sets out_var to the first file of the tree that differs from the manifest
# text, or to nothing when every file matches.
function(_raylib_tree_fault tree manifest out_var)
  set(${out_var} "" PARENT_SCOPE)
  string(REGEX MATCHALL "[0-9a-f]+  [^\n]+" entries "${manifest}")
  if(NOT entries)
    set(${out_var} "${_raylib_manifest_name} is missing or empty" PARENT_SCOPE)
    return()
  endif()
  foreach(entry IN LISTS entries)
    string(SUBSTRING "${entry}" 0 64 expected)
    string(SUBSTRING "${entry}" 66 -1 file)
    if(NOT EXISTS "${tree}/${file}")
      set(${out_var} "${file} is missing" PARENT_SCOPE)
      return()
    endif()
    file(SHA256 "${tree}/${file}" actual)
    if(NOT actual STREQUAL expected)
      set(${out_var} "${file} differs from the package" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Sets out_var to the manifest of the files the tarball holds under prefix,
# read from the tarball itself rather than from what was written to disk, so
# that a write that failed without a word (a full disk) still shows.
function(_raylib_tarball_manifest staging tarball prefix out_var)
  find_program(TAR_EXECUTABLE tar)
  if(NOT TAR_EXECUTABLE)
    _raylib_fetch_failed("${staging}" "tar is needed to check raylib's unpacked source and was not found.")
  endif()
  # tar runs this for each file with its contents on standard input.
  set(hash_one [=[printf '%s  %s\n' "$(sha256sum | cut -c1-64)" "$TAR_FILENAME"]=])
  execute_process(
    COMMAND "${TAR_EXECUTABLE}" -xzf "${tarball}" "--to-command=${hash_one}" ${ARGN}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE manifest
    ERROR_VARIABLE said)
  if(NOT result EQUAL 0 OR NOT manifest)
    _raylib_fetch_failed("${staging}" "Could not read the files of ${tarball} with tar (exit status ${result}):\n  ${said}")
  endif()
  string(REPLACE "  ${prefix}/" "  " manifest "${manifest}")
  set(${out_var} "${manifest}" PARENT_SCOPE)
endfunction()

# Sets out_var to the pinned source tree, fetching it first if it is not
# cached whole: a cached tree that differs from its package is fetched again.
function(raylib_pinned_source out_var)
  set(tree "${RAYLIB_CACHE_DIR}/raylib-${RAYLIB_PINNED_VERSION}")
  set(${out_var} "${tree}" PARENT_SCOPE)
  if(EXISTS "${tree}")
    set(manifest "")
    if(EXISTS "${tree}/${_raylib_manifest_name}")
      file(READ "${tree}/${_raylib_manifest_name}" manifest)
    endif()
    _raylib_tree_fault("${tree}" "${manifest}" fault)
    if(NOT fault)
      return()
    endif()
    message(NOTICE "raylib: the cached source at ${tree} is not as its package holds it (${fault}); "
                   "fetching it again")
    file(REMOVE_RECURSE "${tree}")
    if(EXISTS "${tree}")
      message(FATAL_ERROR "Could not remove the damaged raylib source at ${tree}; remove it and configure again.")
    endif()
    # raylib built from the damaged tree is built again from the fetched one.
    file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/_deps/raylib")
  endif()

  find_program(NPM_EXECUTABLE npm)
  if(NOT NPM_EXECUTABLE)
    _raylib_fetch_failed("" "npm is needed to fetch raylib's source (npm package ${RAYLIB_PINNED_PACKAGE}) and "
                         "was not found. Install it with: apt-get install --no-install-recommends npm")
  endif()

  # Unpack beside the cache entry and rename it into place, so that an
  # interrupted fetch never leaves a half-written tree that looks complete.
  # mkdir says why a folder cannot be made, such as a home folder that is
  # read-only, where the cache goes when nothing names another.
  string(RANDOM LENGTH 12 suffix)
  set(staging "${RAYLIB_CACHE_DIR}/.fetch-${suffix}")
  execute_process(COMMAND mkdir -p -- "${staging}" RESULT_VARIABLE unwritable ERROR_VARIABLE why
                  ERROR_STRIP_TRAILING_WHITESPACE)
  if(unwritable)
    _raylib_fetch_failed("" "raylib's cache folder, ${RAYLIB_CACHE_DIR}, cannot be written (${why}), and the "
                         "pinned raylib source is fetched into it. For a folder this user can write, set the "
                         "environment variable RAYLIB_CACHE_DIR to it, or configure with -DRAYLIB_CACHE_DIR=<path> "
                         "(scripts/cache-dir.sh has the rule).")
  endif()
  # A fetch cut short, by Ctrl-C say, leaves its staging folder behind.
  remove_left_behind("${RAYLIB_CACHE_DIR}/.fetch-*" ${_raylib_npm_bound})
  set(log "${CMAKE_BINARY_DIR}/_deps/raylib-fetch.log")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/_deps")
  message(NOTICE "raylib: fetching the source of raylib ${RAYLIB_PINNED_VERSION} with npm, once for this machine")
  progress_clock(started)
  # npm would keep the whole package, 36 MB for a tree of 10, in its cache
  # for good: the fetch has a cache of its own, removed after it.
  set(npm_cache "${CMAKE_BINARY_DIR}/_deps/raylib-npm-cache")
  file(REMOVE_RECURSE "${npm_cache}")
  execute_process(
    COMMAND "${NPM_EXECUTABLE}" pack "${RAYLIB_PINNED_PACKAGE}" --ignore-scripts --loglevel=error "--cache=${npm_cache}"
    WORKING_DIRECTORY "${staging}"
    RESULT_VARIABLE result
    OUTPUT_FILE "${log}"
    ERROR_FILE "${log}"
    TIMEOUT ${_raylib_npm_bound})
  file(REMOVE_RECURSE "${npm_cache}")
  file(GLOB tarball "${staging}/*.tgz")
  if(NOT result EQUAL 0 OR NOT tarball)
    file(STRINGS "${log}" said)
    # npm names the path of a file operation that failed; one in the cache
    # folder the fetch gives it is a folder it cannot use (EACCES, EROFS, or
    # npm 11's ENOENT for a read-only one), not a registry out of reach.
    set(in_npm_cache FALSE)
    if(said MATCHES "(^|;)npm (ERR!|error) path ([^;]+)")
      cmake_path(IS_PREFIX npm_cache "${CMAKE_MATCH_3}" NORMALIZE in_npm_cache)
    endif()
    list(LENGTH said lines)
    if(lines GREATER 15)
      math(EXPR first "${lines} - 15")
      list(SUBLIST said ${first} -1 said)
    endif()
    list(JOIN said "\n  " said)
    # A full disk is npm's ENOSPC, not a registry out of reach.
    if(said MATCHES "ENOSPC|nospc")
      set(next "Make room on the disk that holds ${RAYLIB_CACHE_DIR} and ${CMAKE_BINARY_DIR}")
    elseif(in_npm_cache)
      string(CONCAT next "npm could not use the cache folder the fetch gives it, ${npm_cache}, the one in its path "
             "above: make ${CMAKE_BINARY_DIR} writable for this user")
    else()
      set(next "Check that npm reaches its registry: npm view ${RAYLIB_PINNED_PACKAGE} version")
    endif()
    _raylib_fetch_failed("${staging}" "npm could not fetch ${RAYLIB_PINNED_PACKAGE} (exit status ${result}). "
                         "The end of ${log}:\n  ${said}\n${next}")
  endif()

  file(SHA512 "${tarball}" sha512)
  if(NOT sha512 STREQUAL _raylib_pinned_sha512)
    _raylib_fetch_failed("${staging}" "The fetched ${RAYLIB_PINNED_PACKAGE} does not have the pinned SHA-512; "
                         "refusing to build it.\n  expected ${_raylib_pinned_sha512}\n  got      ${sha512}")
  endif()

  set(vendored "package/vendor/raylib")
  set(parts CMakeLists.txt cmake src raylib.pc.in LICENSE README.md)
  list(TRANSFORM parts PREPEND "${vendored}/")
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${staging}" PATTERNS ${parts})
  _raylib_tarball_manifest("${staging}" "${tarball}" "${vendored}" manifest ${parts})
  # The tarball goes first, which leaves room for the manifest on a full disk.
  file(REMOVE "${tarball}")
  set(unpacked "${staging}/${vendored}")
  _raylib_tree_fault("${unpacked}" "${manifest}" fault)
  if(NOT fault)
    file(WRITE "${unpacked}/${_raylib_manifest_name}" "${manifest}")
    file(READ "${unpacked}/${_raylib_manifest_name}" written)
    if(NOT written STREQUAL manifest)
      set(fault "${_raylib_manifest_name} was not written whole")
    endif()
  endif()
  if(fault)
    _raylib_fetch_failed("${staging}" "Could not unpack raylib's source into ${RAYLIB_CACHE_DIR}: ${fault}. "
                         "Is its file system full? Unpacking needs about 50 MB there.")
  endif()
  file(RENAME "${unpacked}" "${tree}" RESULT renamed)
  file(REMOVE_RECURSE "${staging}")
  # A configure running beside this one may have put the same tree in place first.
  if(NOT EXISTS "${tree}/${_raylib_manifest_name}")
    message(FATAL_ERROR "Could not put raylib's source in place at ${tree}: ${renamed}")
  endif()
  progress_elapsed("${started}" elapsed)
  message(NOTICE "raylib: fetched in ${elapsed}")
endfunction()
