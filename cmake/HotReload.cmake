# A game in the shape of source/reloadable.hpp, made of the sources given:
#   add_reloadable_game(NAME SOURCE...)
# in place of add_executable(NAME ...). With HOT_RELOAD, which the dev presets
# set, on a target whose module names the reloading program's system part
# (RELOAD_SOURCES), the program NAME is source/reload_host.cpp, which keeps
# the game's state, and the game's code is a library beside it, NAME-code.so
# (.dll), built with the program's include directories and definitions, which
# the program loads again on each scripts/run.sh --watch build; the module's
# make_target_code(), where it has one, adds what the target needs to it.
# Otherwise, as in every build to ship, the game is linked into the program
# (source/game_main.cpp).
include_guard(GLOBAL)

include(ProjectSettings)

option(HOT_RELOAD "Build a game of add_reloadable_game() as a program that reloads its code (Linux, Windows)" OFF)
# Tells scripts/watch.sh that the program reloads its code, and how it asks
# for a reload: SIGUSR1 when it is empty, or else by writing the file it
# names. Made at generate for a game built so, and for no other.
set(HOT_RELOAD_MARKER "${CMAKE_BINARY_DIR}/program-reloads")
file(REMOVE "${HOT_RELOAD_MARKER}")

function(add_reloadable_game name)
  set(reload ${HOT_RELOAD})
  if(reload AND NOT RELOAD_SOURCES)
    message(NOTICE "HOT_RELOAD: the game's code reloads on Linux builds for this machine and on Windows only; "
                   "it is linked in here")
    set(reload OFF)
  endif()
  # A static raylib would be in the program alone, with its window: the code could not reach it.
  if(reload AND NOT RAYLIB_LIBRARY_FILE MATCHES "\\${CMAKE_SHARED_LIBRARY_SUFFIX}")
    message(NOTICE "HOT_RELOAD: raylib is a static library here (${RAYLIB_LIBRARY_FILE}), which the game's code "
                   "cannot share with the program, so the game is linked in and each save restarts it")
    set(reload OFF)
  endif()
  if(NOT reload)
    add_executable(${name} "${PROJECT_SOURCE_DIR}/source/game_main.cpp" ${ARGN})
    return()
  endif()
  set(code ${name}-code)
  add_library(${code} MODULE ${ARGN})
  set_target_properties(${code} PROPERTIES PREFIX "")
  target_include_directories(${code} PRIVATE "${PROJECT_SOURCE_DIR}/source")
  # The program's own settings, whatever they are, as the game's sources had them when linked in.
  target_include_directories(${code} SYSTEM PRIVATE "$<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>")
  target_compile_definitions(${code} PRIVATE "$<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>")
  target_link_libraries(${code} PRIVATE raylib::raylib)
  apply_project_settings(${code})
  if(COMMAND make_target_code)
    make_target_code(${code})
  endif()
  install(TARGETS ${code} LIBRARY DESTINATION bin)

  add_executable(${name} "${PROJECT_SOURCE_DIR}/source/reload_host.cpp" ${RELOAD_SOURCES})
  # What the game's code calls of the program's own, such as source/os.hpp's. A
  # DLL (Windows) has each call bound at its link, to raylib's, never the program's.
  if(NOT CMAKE_IMPORT_LIBRARY_SUFFIX)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
  target_compile_definitions(${name} PRIVATE GAME_CODE_FILE="$<TARGET_FILE_NAME:${code}>")
  add_dependencies(${name} ${code})
  # A target without signals names the file beside the program that asks it for a reload.
  set(request "")
  if(RELOAD_REQUEST_FILE)
    target_compile_definitions(${name} PRIVATE GAME_RELOAD_REQUEST="${RELOAD_REQUEST_FILE}")
    set(request "$<TARGET_FILE_DIR:${name}>/${RELOAD_REQUEST_FILE}\n")
  endif()
  file(GENERATE OUTPUT "${HOT_RELOAD_MARKER}" CONTENT "${request}")
endfunction()
