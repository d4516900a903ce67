# What a Linux build adds to the program: hardening with full RELRO, and a
# tree that runs from wherever it is moved, with the raylib it links against
# beside it under lib/, and the game's assets beside the program, packed into
# a .tar.gz. A cross build, such as for arm64, ships a raylib built here with
# its bundled GLFW inside, so that the archive needs no GLFW on the machine it
# goes to.
include_guard(GLOBAL)

include(Licenses)
include(ProjectHardening)
include(Resources)

# The forms of source/platform.hpp's functions for this target.
set(PLATFORM_SOURCES
  "${PROJECT_SOURCE_DIR}/source/platform_posix.cpp"
  "${PROJECT_SOURCE_DIR}/source/platform_linux.cpp")

function(make_platform_program target)
  target_sources(${target} PRIVATE ${PLATFORM_SOURCES})
  project_hardening(${target})
  target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  ship_resources(${target} bin)
  ship_licenses(.)
  # A static raylib is inside the program already.
  if(RAYLIB_LIBRARY_TYPE STREQUAL "STATIC")
    return()
  endif()
  # raylib's links and the file they lead to, so that the name the program asks for is there.
  install(CODE "file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib\" TYPE SHARED_LIBRARY
                     FOLLOW_SYMLINK_CHAIN FILES \"${RAYLIB_LIBRARY_FILE}\")")
endfunction()

if(CMAKE_CROSSCOMPILING)
  set(RAYLIB_USE_INSTALLED OFF)
endif()
# The archive says which machine it is for.
set(CPACK_SYSTEM_NAME "Linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_GENERATOR TGZ)
include(CPack)
