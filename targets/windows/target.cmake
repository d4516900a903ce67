# What a Windows build adds to the program: one static .exe that needs
# nothing beside it on a stock Windows, hardened for the PE loader, with the
# game's icon and its name and version from project() in its resources, and
# a .zip with it, the game's assets and the licences of what is linked into
# it. raylib is built here for Windows, static, with its bundled GLFW; in the
# dev build (HOT_RELOAD) it is a DLL beside the program, which the game's
# code, a DLL of its own, shares with it.
include_guard(GLOBAL)

include(Icon)
include(Licenses)
include(ProjectHardening)
include(Resources)

# A static raylib, with its bundled GLFW, and what they take from Windows;
# a DLL where the game's code reloads, which needs mingw-w64's runtime no
# more than the program does.
macro(target_raylib)
  if(HOT_RELOAD)
    use_raylib(NO_INSTALLED SYSTEM_LIBRARIES opengl32 gdi32 winmm ARGS -DCMAKE_SHARED_LINKER_FLAGS=-static)
  else()
    use_raylib(STATIC NO_INSTALLED SYSTEM_LIBRARIES opengl32 gdi32 winmm)
  endif()
endmacro()

# A console program, the default, opens a console window when started from
# Explorer, as a program whose line is read there must. A game has no use for
# it: as a GUI program, as raylib's own release builds are, it opens none.
option(WINDOWS_GUI "Build the Windows program as a GUI program, which opens no console window" OFF)

enable_language(RC)
find_program(ICOTOOL_EXECUTABLE icotool)
if(NOT ICOTOOL_EXECUTABLE)
  message(FATAL_ERROR "The Windows build makes the program's icon with icotool, which is missing. Install it with: "
                      "apt-get install --no-install-recommends icoutils\n(or run scripts/setup.sh --windows)")
endif()

# The forms of source/os.hpp's functions for this target.
set(OS_SOURCES
  "${CMAKE_CURRENT_LIST_DIR}/os_windows.cpp"
  "${PROJECT_SOURCE_DIR}/source/os_desktop.cpp")
# The system part of the program that reloads a game's code (cmake/HotReload.cmake),
# which, without signals, is asked for a reload by a file beside it.
set(RELOAD_SOURCES "${CMAKE_CURRENT_LIST_DIR}/reload_windows.cpp")
set(RELOAD_REQUEST_FILE reload-asked)

# The game's code, which the program reloads, takes mingw-w64's runtime in as the program does.
function(make_target_code code)
  target_link_options(${code} PRIVATE -static)
endfunction()

# The program's resources: the game's icon, made from its image as one PNG
# (which Windows reads from Vista on), and a version resource from project().
function(windows_resources target)
  set(directory "${CMAKE_CURRENT_BINARY_DIR}/windows-resources")
  set(icon "${directory}/${target}.ico")
  add_custom_command(OUTPUT "${icon}" COMMAND "${ICOTOOL_EXECUTABLE}" --create "--output=${icon}" "--raw=${GAME_ICON}"
                     DEPENDS "${GAME_ICON}" VERBATIM)
  # Four numbers of 16 bits each; those project() leaves out are 0.
  set(version_numbers "")
  foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
    set(number "${PROJECT_VERSION_${part}}")
    if(number STREQUAL "")
      set(number 0)
    elseif(number GREATER 65535)
      message(FATAL_ERROR "The version ${PROJECT_VERSION}, in project() in CMakeLists.txt, cannot be a Windows "
                          "program's: each of its numbers must be at most 65535.")
    endif()
    list(APPEND version_numbers ${number})
  endforeach()
  list(JOIN version_numbers "," version_numbers)
  set(program "${target}${CMAKE_EXECUTABLE_SUFFIX}")
  set(script "${directory}/${target}.rc")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.rc.in" "${script}" @ONLY)
  set_source_files_properties("${script}" PROPERTIES OBJECT_DEPENDS "${icon}")
  target_sources(${target} PRIVATE "${script}")
endfunction()

function(make_target_program target)
  target_sources(${target} PRIVATE ${OS_SOURCES})
  windows_resources(${target})
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ${WINDOWS_GUI})
  project_hardening(${target})
  # PE has no RELRO; its counterparts are a relocatable image and data that cannot run.
  # mingw-w64's stack protector is in libssp, which the driver links when it sees the flag.
  # A release .exe without its symbol table is half the size.
  target_link_options(${target} PRIVATE -static -fstack-protector-strong
                      -Wl,--dynamicbase,--nxcompat,--high-entropy-va $<$<CONFIG:Release>:-s>)
  install(TARGETS ${target} RUNTIME DESTINATION .)
  # A raylib DLL is found beside the program.
  if(RAYLIB_LIBRARY_TYPE STREQUAL "SHARED")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${RAYLIB_LIBRARY_FILE}" "$<TARGET_FILE_DIR:${target}>" VERBATIM)
    install(FILES "${RAYLIB_LIBRARY_FILE}" DESTINATION .)
  endif()
  ship_resources(${target} .)
  # mingw-w64's C runtime and threads library are linked into the program: their notices travel with it.
  ship_licenses(. mingw-w64=/usr/share/doc/mingw-w64-common/copyright)
endfunction()

set(CPACK_GENERATOR ZIP)
include(CPack)

# The wine prefix is made before the tests, whose output must be the
# program's alone, and its desktop is held from before the first case to
# after the last. Each build directory's suite has a wine prefix, and so a
# desktop, of its own: suites of several clones or presets run at once.
function(target_tests program)
  set(desktop "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wine-desktop.sh")
  set(desktop_pid "${CMAKE_BINARY_DIR}/wine-desktop.pid")
  # The desktop's display has the screen of the cases' X servers, which it then keeps.
  set(harness_file "${PROJECT_SOURCE_DIR}/tests/support/harness.json")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${harness_file}")
  file(READ "${harness_file}" harness)
  string(JSON screen GET "${harness}" screen)
  host_tests(${program}
    SETUP "${desktop}" hold "${desktop_pid}" "${CMAKE_CROSSCOMPILING_EMULATOR}" "${screen}"
    CLEANUP "${desktop}" release "${desktop_pid}"
    ENVIRONMENT "RAYLIB_STARTER_WINE_PREFIX=${CMAKE_BINARY_DIR}/wine")
endfunction()
