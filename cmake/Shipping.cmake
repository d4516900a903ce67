# Installs the program with the raylib it links against beside it under
# lib/, in a tree that runs from wherever it is moved, and packs that tree
# into a .tar.gz with CPack.
include_guard(GLOBAL)

function(ship_program target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  # A static raylib is inside the program already.
  if(RAYLIB_LIBRARY_TYPE STREQUAL "STATIC")
    return()
  endif()
  # raylib's links and the file they lead to, so that the name the program asks for is there.
  install(CODE "file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib\" TYPE SHARED_LIBRARY
                     FOLLOW_SYMLINK_CHAIN FILES \"${RAYLIB_LIBRARY_FILE}\")")
endfunction()

set(CPACK_GENERATOR TGZ)
include(CPack)
