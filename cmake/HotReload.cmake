# A game in the shape of source/reloadable.hpp, made of the sources given:
#   add_reloadable_game(NAME SOURCE...)
# in place of add_executable(NAME ...). With HOT_RELOAD, which the dev preset
# sets, the program NAME is source/reload_host.cpp, which keeps the game's
# state, and the game's code is a library beside it, NAME-code.so, built with
# the program's include directories and definitions, which the program loads
# again on each scripts/run.sh --watch build. Otherwise, as in every build to
# ship, the game is linked into the program (source/game_main.cpp).
include_guard(GLOBAL)

include(ProjectSettings)

option(HOT_RELOAD "Build a game of add_reloadable_game() as a program that reloads its code (Linux)" OFF)
# Tells scripts/watch.sh that the program reloads its code, and where that
# code is: made at generate for a game built so, and for no other.
set(HOT_RELOAD_MARKER "${CMAKE_BINARY_DIR}/program-reloads")
file(REMOVE "${HOT_RELOAD_MARKER}")

function(add_reloadable_game name)
  set(reload ${HOT_RELOAD})
  if(reload AND (CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux"))
    message(NOTICE "HOT_RELOAD: the game's code reloads on Linux builds for this machine only; it is linked in here")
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
  install(TARGETS ${code} LIBRARY DESTINATION bin)

  add_executable(${name} "${PROJECT_SOURCE_DIR}/source/reload_host.cpp")
  # What the game's code calls of the program's own, such as source/os.hpp's.
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
  target_compile_definitions(${name} PRIVATE GAME_CODE_FILE="$<TARGET_FILE_NAME:${code}>")
  add_dependencies(${name} ${code})
  file(GENERATE OUTPUT "${HOT_RELOAD_MARKER}" CONTENT "$<TARGET_FILE:${code}>\n")
endfunction()
