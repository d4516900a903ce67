# Installs the program with the raylib it links against beside it under
# lib/, in a tree that runs from wherever it is moved, and packs that tree
# into a .tar.gz with CPack. On Windows the program is one static .exe, and
# the .zip holds it and the licences of what is linked into it.
include_guard(GLOBAL)

function(ship_program target)
  if(WIN32)
    ExternalProject_Get_Property(raylib_build SOURCE_DIR)
    install(TARGETS ${target} RUNTIME DESTINATION .)
    install(FILES "${SOURCE_DIR}/LICENSE" DESTINATION licenses RENAME raylib.txt)
    install(FILES "${SOURCE_DIR}/src/external/glfw/LICENSE.md" DESTINATION licenses RENAME glfw.txt)
    install(FILES ${WINDOWS_RUNTIME_LICENSE} DESTINATION licenses RENAME mingw-w64.txt)
    return()
  endif()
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

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
