# The notices of what a target's artifact holds travel with it, in
# licenses/ beside the program, each named after what it covers: the game's
# own LICENSE, raylib's and, where raylib carries it inside, GLFW's, each
# library's in third_party/, and the runtimes the target links into the
# program, which its module names.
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
  # Once the whole project is read, so that a notice named after this call counts too.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL ship_third_party_notices [[${licenses}]])")
  foreach(notice IN LISTS ARGN)
    string(REGEX MATCH "^([^=]+)=(.+)$" named "${notice}")
    install(FILES "${CMAKE_MATCH_2}" DESTINATION "${licenses}" RENAME "${CMAKE_MATCH_1}.txt")
  endforeach()
endfunction()

# Installs into LICENSES the notice of each folder in third_party/ as
# NAME.txt: the file third_party_notice() names (ThirdParty.cmake), or else
# its LICENSE* or COPYING* file. A folder without one is named here, and the
# artifacts' notices case fails on it.
function(ship_third_party_notices licenses)
  file(GLOB folders CONFIGURE_DEPENDS LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/third_party/*")
  foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY "${folder}")
      continue()
    endif()
    get_filename_component(name "${folder}" NAME)
    get_property(notice GLOBAL PROPERTY THIRD_PARTY_NOTICE_${name})
    if(NOT notice)
      file(GLOB found LIST_DIRECTORIES false "${folder}/LICENSE*" "${folder}/COPYING*")
      list(SORT found)
      list(POP_FRONT found notice)
    endif()
    if(notice AND EXISTS "${notice}")
      install(FILES "${notice}" DESTINATION "${licenses}" RENAME "${name}.txt")
    elseif(notice)
      message(WARNING "third_party/${name} ships without its notice: ${notice}, which third_party_notice() names, is not there")
    else()
      message(WARNING "third_party/${name} ships without its notice: it has no LICENSE* or COPYING* file. "
                      "Add the one the library came with, or name the file that holds it: "
                      "third_party_notice(${name} FILE) in CMakeLists.txt")
    endif()
  endforeach()
endfunction()
