# What a Linux build adds to the program: hardening with full RELRO, and a
# tree that runs from wherever it is moved, with the raylib it links against
# beside it under lib/, and the game's assets beside the program, packed into
# a .tar.gz, with a menu entry and the game's icon. A cross build, such as
# for arm64, ships a raylib built here with its bundled GLFW inside, so that
# the archive needs no GLFW on the machine it goes to.
include_guard(GLOBAL)

include(Icon)
include(Licenses)
include(ProjectHardening)
include(Resources)

# The forms of source/os.hpp's functions for this target.
set(OS_SOURCES
  "${PROJECT_SOURCE_DIR}/source/os_posix.cpp"
  "${PROJECT_SOURCE_DIR}/source/os_linux.cpp"
  "${PROJECT_SOURCE_DIR}/source/os_desktop.cpp")
# The system part of the program that reloads a game's code (cmake/HotReload.cmake), on this machine alone.
set(RELOAD_SOURCES "")
if(NOT CMAKE_CROSSCOMPILING)
  set(RELOAD_SOURCES "${PROJECT_SOURCE_DIR}/source/reload_linux.cpp")
endif()

# The desktop's menu entry for the program and its icon, where freedesktop.org
# puts them: a tree unpacked into ~/.local, or installed into /usr/local, is
# in the menu. The icon's folder is named after the image's size, which its
# PNG header gives (width and height, 4 bytes each, from byte 16).
function(menu_entry target)
  file(READ "${GAME_ICON}" size OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${size}" 0 8 width)
  string(SUBSTRING "${size}" 8 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  set(entry "${CMAKE_CURRENT_BINARY_DIR}/menu-entry/${target}.desktop")
  file(CONFIGURE OUTPUT "${entry}" CONTENT "[Desktop Entry]
Type=Application
Name=${PROJECT_NAME}
Comment=${PROJECT_DESCRIPTION}
Exec=${target}
Icon=${target}
Terminal=false
Categories=Game;
")
  install(FILES "${entry}" DESTINATION share/applications)
  install(FILES "${GAME_ICON}" DESTINATION "share/icons/hicolor/${width}x${height}/apps" RENAME "${target}.png")
endfunction()

function(make_target_program target)
  target_sources(${target} PRIVATE ${OS_SOURCES})
  menu_entry(${target})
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

# A cross build cannot run this machine's installed raylib.
macro(target_raylib)
  if(CMAKE_CROSSCOMPILING)
    use_raylib(NO_INSTALLED)
  else()
    use_raylib()
  endif()
endmacro()
# The archive says which machine it is for.
set(CPACK_SYSTEM_NAME "Linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_GENERATOR TGZ)
include(CPack)

# The suite: this machine's own, or for a cross build, this machine's suite
# run on the program through the target's launcher.
function(target_tests program)
  if(CMAKE_CROSSCOMPILING)
    host_tests(${program})
  else()
    add_subdirectory("${PROJECT_SOURCE_DIR}/tests" tests)
  endif()
endfunction()
