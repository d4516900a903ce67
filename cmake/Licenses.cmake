# The notices of what a target's artifact holds travel with it, in
# licenses/ beside the program, each named after what it covers: the game's
# own LICENSE, raylib's and, where raylib carries it inside, GLFW's, and the
# runtimes the target links into the program, which its module names.
include_guard(GLOBAL)

include(ExternalProject)

# Installs them into DESTINATION/licenses. Each further argument is NAME=FILE,
# a runtime's notice, installed as NAME.txt. An installed raylib's notice is
# its package's, not known here.
function(ship_licenses destination)
  set(licenses "${destination}/licenses")
  if(EXISTS "${PROJECT_SOURCE_DIR}/LICENSE")
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${licenses}" RENAME "${PROJECT_NAME}.txt")
  endif()
  if(TARGET raylib_build)
    ExternalProject_Get_Property(raylib_build SOURCE_DIR)
    install(FILES "${SOURCE_DIR}/LICENSE" DESTINATION "${licenses}" RENAME raylib.txt)
    if(RAYLIB_GLFW MATCHES "^raylib's bundled GLFW")
      install(FILES "${SOURCE_DIR}/src/external/glfw/LICENSE.md" DESTINATION "${licenses}" RENAME glfw.txt)
    endif()
  endif()
  foreach(notice IN LISTS ARGN)
    string(REGEX MATCH "^([^=]+)=(.+)$" named "${notice}")
    install(FILES "${CMAKE_MATCH_2}" DESTINATION "${licenses}" RENAME "${CMAKE_MATCH_1}.txt")
  endforeach()
endfunction()
