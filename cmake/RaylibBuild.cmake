# Builds raylib from a source tree, in its own CMake project so that its
# global settings, tests and install rules stay its own. It is a shared
# library unless RAYLIB_LIBRARY_TYPE says STATIC, as targets without shared
# libraries need. use_raylib() (Raylib.cmake) sets that from what the
# target's module asks, with what the target adds: RAYLIB_TARGET_ARGS, to
# raylib's own configure, RAYLIB_SYSTEM_LIBRARIES, the system libraries a
# static raylib needs there, and RAYLIB_TARGET_GLFW, the header, name and
# advice of a GLFW the target's toolchain brings.
# A toolchain file is passed on. Each raylib version is told what it needs in
# its own terms, which its row in cmake/RaylibVersions.cmake gives.
# RAYLIB_OPENGL_VERSION is the OpenGL level raylib is built for;
# RAYLIB_C_DEFINES, preprocessor definitions its C sources are compiled with.
# Its debug information is compressed as the project's is (ProjectSettings).
include_guard(GLOBAL)

include(ExternalProject)
include(ProjectSettings)
include(Progress)
include(RaylibDefinitions)
include(RaylibDesktopPackages)
include(RaylibVersions)

# Release unless a preset says otherwise: the dev preset keeps raylib's debug
# information, so that a debugger steps into it. Builds of one build type
# share compiled objects.
set(RAYLIB_BUILD_TYPE "Release" CACHE STRING "Build type of a raylib built here")
set(RAYLIB_LIBRARY_TYPE "SHARED" CACHE STRING "Kind of library a raylib built here is: SHARED or STATIC")
set_property(CACHE RAYLIB_LIBRARY_TYPE PROPERTY STRINGS SHARED STATIC)
if(NOT RAYLIB_LIBRARY_TYPE MATCHES "^(SHARED|STATIC)$")
  message(FATAL_ERROR "RAYLIB_LIBRARY_TYPE is ${RAYLIB_LIBRARY_TYPE}; it must be SHARED or STATIC.")
endif()
# The levels the GPU may be asked for: 3.3 for most desktops, 2.1 for a
# Raspberry Pi's desktop, older integrated GPUs and some virtual machines.
# Empty leaves it to raylib's platform, such as OpenGL ES 2.0 for its DRM
# platform. After raylib is chosen, RAYLIB_OPENGL_VERSION is the level it
# was built for: empty where that is raylib's own choice or unknown.
list(JOIN RAYLIB_OPENGL_VERSIONS ", " _raylib_opengl_choices)
set(RAYLIB_OPENGL_VERSION "3.3" CACHE STRING
    "OpenGL level a raylib built here asks the GPU for: ${_raylib_opengl_choices}, or empty for raylib's own choice")
set_property(CACHE RAYLIB_OPENGL_VERSION PROPERTY STRINGS ${RAYLIB_OPENGL_VERSIONS} "")

# Sets out_var to the tree's raylib version, or stops configure when the
# tree gives none.
function(raylib_tree_version source_dir out_var)
  # Newer trees define it in raylib.h, older ones in config.h.
  set(version "")
  foreach(header raylib.h config.h)
    file(STRINGS "${source_dir}/src/${header}" line REGEX "^#define RAYLIB_VERSION[ \t]+\"")
    if(line)
      string(REGEX REPLACE "^#define RAYLIB_VERSION[ \t]+\"([^\"]*)\".*" "\\1" version "${line}")
      break()
    endif()
  endforeach()
  if(NOT version MATCHES "^[0-9]+\\.[0-9]+")
    message(FATAL_ERROR "The raylib tree at ${source_dir} gives its version as \"${version}\" in src/raylib.h "
                        "or src/config.h, which names no raylib version.")
  endif()
  set(${out_var} "${version}" PARENT_SCOPE)
endfunction()

# Sets out_var to raylib's arguments for the library type asked for, in the
# terms of the version's row.
function(_raylib_linkage_args key out_var)
  set(shared OFF)
  if(RAYLIB_LIBRARY_TYPE STREQUAL "SHARED")
    set(shared ON)
  endif()
  if(RAYLIB_${key}_LIBRARY STREQUAL "BUILD_SHARED_LIBS")
    set(${out_var} -DBUILD_SHARED_LIBS=${shared} PARENT_SCOPE)
  elseif(shared)
    set(${out_var} -DSHARED=ON -DSTATIC=OFF PARENT_SCOPE)
  else()
    set(${out_var} -DSHARED=OFF -DSTATIC=ON PARENT_SCOPE)
  endif()
endfunction()

# Sets out_args to raylib's argument for the OpenGL level asked for and
# out_level to that level, or stops configure when the version cannot be
# built for it. The web has WebGL alone: no level to choose.
function(_raylib_opengl_args source_dir version key out_args out_level)
  if(RAYLIB_OPENGL_VERSION STREQUAL "")
    set(${out_args} "" PARENT_SCOPE)
    set(${out_level} "" PARENT_SCOPE)
    return()
  endif()
  if(NOT RAYLIB_OPENGL_VERSION IN_LIST RAYLIB_OPENGL_VERSIONS OR NOT RAYLIB_OPENGL_VERSION IN_LIST RAYLIB_${key}_OPENGL)
    message(FATAL_ERROR "RAYLIB_OPENGL_VERSION is \"${RAYLIB_OPENGL_VERSION}\", which this project does not build "
                        "the raylib ${version} tree at ${source_dir} for; use ${_raylib_opengl_choices}, or leave "
                        "it empty.")
  endif()
  set(${out_args} "-DOPENGL_VERSION=${RAYLIB_OPENGL_VERSION}" PARENT_SCOPE)
  set(${out_level} "${RAYLIB_OPENGL_VERSION}" PARENT_SCOPE)
endfunction()

# Sets out_var to the PLATFORM raylib is built for, the last one in
# RAYLIB_TARGET_ARGS as raylib takes it, Desktop when none, or stops
# configure when the version has no such platform.
function(_raylib_platform version key out_var)
  set(platform Desktop)
  foreach(arg IN LISTS RAYLIB_TARGET_ARGS)
    if(arg MATCHES "^-DPLATFORM(:[A-Z]+)?=(.*)$")
      set(platform "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  if(NOT platform IN_LIST RAYLIB_${key}_PLATFORMS)
    list(JOIN RAYLIB_${key}_PLATFORMS ", " known)
    message(FATAL_ERROR "raylib's PLATFORM is \"${platform}\" (in RAYLIB_TARGET_ARGS); this project builds "
                        "raylib ${version} for ${known}.")
  endif()
  set(${out_var} "${platform}" PARENT_SCOPE)
endfunction()

# A raylib whose web platform calls a GLFW function that the GLFW of the
# target's toolchain lacks would fail late, in raylib's compile (their rows'
# WEB_GLFW_CALLS).
function(_raylib_check_target_glfw source_dir version key)
  list(GET RAYLIB_TARGET_GLFW 0 glfw_header)
  list(GET RAYLIB_TARGET_GLFW 1 glfw_name)
  list(GET RAYLIB_TARGET_GLFW 2 advice)
  if(NOT EXISTS "${glfw_header}")
    return()
  endif()
  set(lacking "")
  foreach(call IN LISTS RAYLIB_${key}_WEB_GLFW_CALLS)
    file(STRINGS "${glfw_header}" declared REGEX "${call}")
    if(NOT declared)
      list(APPEND lacking ${call})
    endif()
  endforeach()
  if(lacking)
    list(JOIN lacking ", " lacking)
    message(FATAL_ERROR "raylib ${version} (${source_dir}) cannot be built for the ${GAME_TARGET} target: raylib "
                        "calls GLFW functions that this ${glfw_name} lacks (${lacking}). ${advice}")
  endif()
endfunction()
# Chooses the GLFW raylib is built with and tells raylib, so that what the
# configure line says is what was used: the installed GLFW when it is as new
# as the version's row asks for, raylib's bundled copy otherwise. Sets
# out_args to raylib's arguments and out_text to the GLFW's description. A
# target's toolchain may bring a GLFW of its own, and DRM has no GLFW at all;
# other cross builds build raylib's bundled copy for the target.
function(_raylib_choose_glfw source_dir version key platform out_args out_text)
  list(GET RAYLIB_TARGET_GLFW 0 toolchain_glfw)
  if(toolchain_glfw)
    list(GET RAYLIB_TARGET_GLFW 1 glfw_name)
    set(${out_args} "" PARENT_SCOPE)
    set(${out_text} "${glfw_name}" PARENT_SCOPE)
    return()
  elseif(NOT platform STREQUAL "Desktop")
    set(${out_args} "" PARENT_SCOPE)
    set(${out_text} "no GLFW (${platform})" PARENT_SCOPE)
    return()
  endif()
  set(needed "${RAYLIB_${key}_EXTERNAL_GLFW}")
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(glfw3 QUIET)
  endif()
  if(glfw3_FOUND AND glfw3_VERSION VERSION_GREATER_EQUAL needed)
    set(${out_args} -DUSE_EXTERNAL_GLFW=ON "-Dglfw3_DIR=${glfw3_DIR}" PARENT_SCOPE)
    set(${out_text} "the installed GLFW ${glfw3_VERSION}" PARENT_SCOPE)
    raylib_require_desktop_packages(FALSE)
  elseif(EXISTS "${source_dir}/src/external/glfw/include/GLFW/glfw3.h")
    set(${out_args} -DUSE_EXTERNAL_GLFW=OFF PARENT_SCOPE)
    set(${out_text} "raylib's bundled GLFW ${RAYLIB_${key}_BUNDLED_GLFW}" PARENT_SCOPE)
    raylib_require_desktop_packages(TRUE)
  else()
    if(glfw3_FOUND)
      set(installed "the installed GLFW is ${glfw3_VERSION}")
    else()
      set(installed "no installed GLFW was found")
    endif()
    message(FATAL_ERROR "raylib ${version} needs GLFW ${needed} or newer; ${installed}, and the tree at "
                        "${source_dir} has no bundled copy in src/external/glfw. Install GLFW ${needed} or newer "
                        "and name its prefix in CMAKE_PREFIX_PATH, or put GLFW's source in src/external/glfw.")
  endif()
endfunction()

# Defines raylib::raylib from the tree at source_dir, and sets RAYLIB_VERSION,
# RAYLIB_LIBRARY_FILE, RAYLIB_GLFW (the GLFW it uses), RAYLIB_PLATFORM (the
# PLATFORM it is built for), RAYLIB_OPENGL_VERSION (the OpenGL level it is
# built for, over the level asked for) and RAYLIB_CONFIGURE_LOG (raylib's own
# configure output).
# always_build makes every build look for changes in the tree; origin says
# where the tree came from.
function(raylib_build_from_source source_dir always_build origin)
  raylib_tree_version("${source_dir}" version)
  raylib_version_key("${version}" "${source_dir}" key)
  _raylib_platform("${version}" "${key}" platform)
  _raylib_check_target_glfw("${source_dir}" "${version}" "${key}")
  _raylib_linkage_args("${key}" linkage)
  _raylib_choose_glfw("${source_dir}" "${version}" "${key}" "${platform}" glfw_args glfw)
  _raylib_opengl_args("${source_dir}" "${version}" "${key}" opengl level)

  set(prefix "${CMAKE_BINARY_DIR}/_deps/raylib")
  set(install_dir "${prefix}/install")
  set(library "${install_dir}/lib/${CMAKE_${RAYLIB_LIBRARY_TYPE}_LIBRARY_PREFIX}raylib${CMAKE_${RAYLIB_LIBRARY_TYPE}_LIBRARY_SUFFIX}")
  # A shared raylib for Windows is a DLL, installed among programs, which the program links by its import library.
  set(import_library "")
  if(RAYLIB_LIBRARY_TYPE STREQUAL "SHARED" AND CMAKE_IMPORT_LIBRARY_SUFFIX)
    set(import_library "${install_dir}/lib/${CMAKE_IMPORT_LIBRARY_PREFIX}raylib${CMAKE_IMPORT_LIBRARY_SUFFIX}")
    set(library "${install_dir}/bin/${CMAKE_SHARED_LIBRARY_PREFIX}raylib${CMAKE_SHARED_LIBRARY_SUFFIX}")
  endif()
  set(args
      -DCMAKE_BUILD_TYPE=${RAYLIB_BUILD_TYPE}
      -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
      -DCMAKE_INSTALL_LIBDIR=lib
      -DBUILD_EXAMPLES=OFF
      ${linkage}
      ${glfw_args}
      ${opengl}
      ${RAYLIB_TARGET_ARGS})
  if(CMAKE_TOOLCHAIN_FILE)
    list(APPEND args "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}")
  endif()
  # GCC 14 and Clang 16 turned these C warnings into errors, which older raylib
  # trips; they stay warnings there. Every GCC and Clang accepts the flags, and
  # the user's CFLAGS are kept in front of them.
  set(c_flags "")
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(c_flags "-Wno-error=incompatible-pointer-types -Wno-error=int-conversion -Wno-error=implicit-int")
  endif()
  foreach(definition IN LISTS RAYLIB_C_DEFINES)
    string(APPEND c_flags " -D${definition}")
  endforeach()
  if(PROJECT_DEBUG_COMPRESSION)
    string(APPEND c_flags " ${PROJECT_DEBUG_COMPRESSION}")
    list(APPEND args "-DCMAKE_SHARED_LINKER_FLAGS_INIT=${PROJECT_DEBUG_COMPRESSION}")
  endif()
  string(STRIP "${c_flags}" c_flags)
  if(c_flags)
    list(APPEND args "-DCMAKE_C_FLAGS_INIT=${c_flags}")
  endif()

  # raylib's output goes to logs; lines say when its build starts, whether it
  # comes from the compiler cache, and how long it took (figures of real
  # builds, which vary with the target and the machine, are the bench's). A build of the same tree with the same
  # compiler and options that finished before left its objects in ccache,
  # which a new build directory or clone then takes in a few seconds.
  set(progress -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Progress.cmake")
  set(started "-DSTAMP=${prefix}/log/started")
  string(SHA256 build_key "${source_dir};${CMAKE_C_COMPILER};${CMAKE_C_COMPILER_VERSION};${args}")
  # The markers of finished builds are kept in the cache, for every build of
  # the machine; a cache that cannot be written, shared read-only say, leaves
  # them to this build's own tree.
  set(built "${RAYLIB_CACHE_DIR}/built")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E make_directory "${built}" RESULT_VARIABLE unwritable
                  OUTPUT_QUIET ERROR_QUIET)
  if(unwritable)
    set(built "${prefix}/built")
    file(MAKE_DIRECTORY "${built}")
  endif()
  set(built_before "${built}/${build_key}")
  # The line is chosen when the build starts: a step whose command changed
  # would run again, and raylib's configure and build after it.
  set(announce "-DLINE=raylib: building raylib ${version}, once for this build folder (log: ${prefix}/log)")
  if(CMAKE_C_COMPILER_LAUNCHER MATCHES "ccache")
    list(APPEND announce "-DIF_EXISTS=${built_before}"
         "-DTHEN_LINE=raylib: building raylib ${version}, from the compiler cache (log: ${prefix}/log)")
  endif()
  # raylib's sources and headers lie outside the clone, under absolute paths in
  # its debug information too, so ccache need not hash the build directory:
  # another clone's build of the same raylib then hits the cache with -g.
  set(launcher ${CMAKE_C_COMPILER_LAUNCHER})
  if(launcher MATCHES "ccache")
    set(launcher "${CMAKE_COMMAND}" -E env CCACHE_NOHASHDIR=true ${launcher})
  endif()
  ExternalProject_Add(raylib_build
    SOURCE_DIR "${source_dir}"
    PREFIX "${prefix}"
    INSTALL_DIR "${install_dir}"
    CMAKE_ARGS ${args}
    # A cache entry keeps a launcher that is a command with arguments in one piece.
    CMAKE_CACHE_ARGS "-DCMAKE_C_COMPILER_LAUNCHER:STRING=${launcher}"
    BUILD_ALWAYS ${always_build}
    # The build's own log shows, on failure, its first failed command rather than the last 10 kB.
    BUILD_COMMAND "${CMAKE_COMMAND}" -DPROGRESS=run_quietly "-DLOG=${prefix}/log/raylib_build-build.log"
                  "-DLINE=raylib's build" ${progress} -- "${CMAKE_COMMAND}" --build <BINARY_DIR>
    LOG_DIR "${prefix}/log"
    LOG_CONFIGURE ON
    LOG_INSTALL ON
    LOG_MERGED_STDOUTERR ON
    LOG_OUTPUT_ON_FAILURE ON)

  ExternalProject_Add_Step(raylib_build announce
    COMMAND "${CMAKE_COMMAND}" -DPROGRESS=start "${started}" ${announce} ${progress}
    DEPENDEES mkdir
    DEPENDERS configure)
  # The library is the install's: what links it waits for the install.
  ExternalProject_Add_Step(raylib_build report
    COMMAND "${CMAKE_COMMAND}" -DPROGRESS=finish "${started}" "-DLINE=raylib: built in" ${progress}
    COMMAND "${CMAKE_COMMAND}" -E touch "${built_before}"
    DEPENDEES install
    BYPRODUCTS "${library}" ${import_library})

  # The include directory must exist when the build is generated, before raylib is installed into it.
  file(MAKE_DIRECTORY "${install_dir}/include")
  raylib_built_definitions("${platform}" "${level}" definitions)
  add_library(raylib::raylib ${RAYLIB_LIBRARY_TYPE} IMPORTED GLOBAL)
  set_target_properties(raylib::raylib PROPERTIES
    IMPORTED_LOCATION "${library}"
    INTERFACE_INCLUDE_DIRECTORIES "${install_dir}/include"
    INTERFACE_COMPILE_DEFINITIONS "${definitions}"
    INTERFACE_LINK_LIBRARIES "${RAYLIB_SYSTEM_LIBRARIES}")
  if(import_library)
    set_target_properties(raylib::raylib PROPERTIES IMPORTED_IMPLIB "${import_library}")
  endif()
  if(always_build)
    add_dependencies(raylib::raylib raylib_build)
  else()
    # A fetched tree never changes, so the program compiles while raylib
    # builds, against its headers put in place now as its install puts them,
    # times and all: the install finds them up to date and leaves them be.
    foreach(header IN LISTS RAYLIB_${key}_HEADERS)
      if(EXISTS "${source_dir}/src/${header}")
        file(COPY "${source_dir}/src/${header}" DESTINATION "${install_dir}/include")
      endif()
    endforeach()
  endif()
  set(RAYLIB_LIBRARY_FILE "${library}" PARENT_SCOPE)
  set(RAYLIB_VERSION "${version}" PARENT_SCOPE)
  set(RAYLIB_GLFW "${glfw}" PARENT_SCOPE)
  set(RAYLIB_PLATFORM "${platform}" PARENT_SCOPE)
  set(RAYLIB_OPENGL_VERSION "${level}" PARENT_SCOPE)
  set(RAYLIB_CONFIGURE_LOG "${prefix}/log/raylib_build-configure.log" PARENT_SCOPE)
  set(RAYLIB_LIBRARY_TYPE "${RAYLIB_LIBRARY_TYPE}" PARENT_SCOPE)

  string(TOLOWER "${RAYLIB_LIBRARY_TYPE}" kind)
  if(level)
    set(level " for OpenGL ${level}")
  endif()
  message(STATUS "raylib: ${version}, built here as a ${kind} library${level} with ${glfw}, from ${origin}")
endfunction()
