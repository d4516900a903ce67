# Reads targets.txt, the table of the targets this project builds, one row
# each (scripts/targets.sh reads it for the scripts). TARGET_PLATFORM names
# the row of this build: a toolchain gives its own as the default.
include_guard(GLOBAL)

get_filename_component(TARGETS_FILE "${CMAKE_CURRENT_LIST_DIR}/../targets.txt" ABSOLUTE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TARGETS_FILE}")

# Names the row of this build, unless the cache already does (a preset, or
# -DTARGET_PLATFORM=NAME).
macro(target_platform_default name)
  set(TARGET_PLATFORM ${name} CACHE STRING "The target this build is for, by its name in targets.txt")
endmacro()

# Sets out_var to the values of a field in a target's row; empty when it has none.
function(target_field out_var target field)
  file(STRINGS "${TARGETS_FILE}" lines REGEX "^${target} +${field} ")
  set(values "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^${target} +${field} +" "" line "${line}")
    separate_arguments(line UNIX_COMMAND "${line}")
    list(APPEND values ${line})
  endforeach()
  set(${out_var} "${values}" PARENT_SCOPE)
endfunction()
