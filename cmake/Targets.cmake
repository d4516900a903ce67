# Reads the targets this project builds: each is a folder of targets/, with
# its row, target.txt, and its module, target.cmake (targets/README.md;
# scripts/targets.sh reads the rows for the scripts). GAME_TARGET names the
# target of this build: a toolchain gives its own as the default.
include_guard(GLOBAL)

get_filename_component(TARGETS_DIR "${CMAKE_CURRENT_LIST_DIR}/../targets" ABSOLUTE)

# Names the target of this build, unless the cache already does (a preset,
# or -DGAME_TARGET=NAME).
macro(game_target_default name)
  set(GAME_TARGET ${name} CACHE STRING "The target this build is for, by its folder in targets/")
endmacro()

# Sets out_var to the values of a field in a target's row; empty when it has none.
function(target_field out_var target field)
  set(row "${TARGETS_DIR}/${target}/target.txt")
  set(values "")
  if(EXISTS "${row}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${row}")
    file(STRINGS "${row}" lines REGEX "^${field} ")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^${field} +" "" line "${line}")
      separate_arguments(line UNIX_COMMAND "${line}")
      list(APPEND values ${line})
    endforeach()
  endif()
  set(${out_var} "${values}" PARENT_SCOPE)
endfunction()
