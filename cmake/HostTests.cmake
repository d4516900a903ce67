# Runs the test suite for a cross-built program. The tests are programs of
# this machine that start the program under test, so they are built apart,
# with the host's compiler, from the same tests/ sources, and their ctest
# tests become the cross build's own. The target's toolchain file names the
# launcher that runs the program here (CMAKE_CROSSCOMPILING_EMULATOR), and
# tests/host/targets.cmake the cases that apply to it.
include_guard(GLOBAL)

include(ExternalProject)

function(host_tests program)
  # Commands run once before and after the suite, and the environment all its tests run in.
  set(setup "")
  set(cleanup "")
  set(environment "")
  if(WIN32)
    # The wine prefix is made before the tests, whose output must be the
    # program's alone, and its desktop is held from before the first case to
    # after the last.
    set(wine_desktop "${PROJECT_SOURCE_DIR}/tests/host/wine-desktop.sh")
    set(wine_desktop_pid "${CMAKE_BINARY_DIR}/wine-desktop.pid")
    # The desktop's display has the screen of the cases' X servers, which it then keeps.
    set(harness_file "${PROJECT_SOURCE_DIR}/tests/support/harness.json")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${harness_file}")
    file(READ "${harness_file}" harness)
    string(JSON screen GET "${harness}" screen)
    set(setup "${wine_desktop}" hold "${wine_desktop_pid}" "${CMAKE_CROSSCOMPILING_EMULATOR}" "${screen}")
    set(cleanup "${wine_desktop}" release "${wine_desktop_pid}")
    # Each build directory's suite has a wine prefix, and so a desktop, of its
    # own: suites of several clones or presets run at once.
    set(environment "RAYLIB_STARTER_WINE_PREFIX=${CMAKE_BINARY_DIR}/wine")
  endif()
  set(binary_dir "${CMAKE_BINARY_DIR}/host-tests")
  ExternalProject_Add(host_tests
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/tests/host"
    BINARY_DIR "${binary_dir}"
    CMAKE_ARGS
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DWARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}
      "-DGAME_PROGRAM=$<TARGET_FILE:${program}>"
      -DGAME_SYSTEM_NAME=${CMAKE_SYSTEM_NAME}
      -DTARGET_PLATFORM=${TARGET_PLATFORM}
      "-DGAME_BUILD_DIR=${CMAKE_BINARY_DIR}"
      "-DRAYLIB_OPENGL_VERSION=${RAYLIB_OPENGL_VERSION}"
      "-DGAME_VERSION=${PROJECT_VERSION}"
      "-DGAME_ICON=${GAME_ICON}"
      "-DGAME_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
      -DTESTS_BUILD_VARIANTS=${TESTS_BUILD_VARIANTS}
    # Cache entries keep lists and commands with arguments in one piece.
    CMAKE_CACHE_ARGS
      "-DGAME_LAUNCHER:STRING=${CMAKE_CROSSCOMPILING_EMULATOR}"
      "-DGAME_TEST_LABEL:STRING=${TARGET_PLATFORM}"
      "-DGAME_TEST_FIXTURE:STRING=$<$<BOOL:${setup}>:host_tests_setup>"
      "-DGAME_TEST_ENVIRONMENT:STRING=${environment}"
      "-DCMAKE_CXX_COMPILER_LAUNCHER:STRING=${CMAKE_CXX_COMPILER_LAUNCHER}"
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    DEPENDS ${program})
  # ctest reads the host suite's tests as part of this build's; before the
  # suite is built, one failing test says so, as gtest's discovery does.
  set(include_file "${CMAKE_BINARY_DIR}/host_tests_include.cmake")
  file(WRITE "${include_file}"
       "if(EXISTS \"${binary_dir}/tests/CTestTestfile.cmake\")\n"
       "  include(\"${binary_dir}/tests/CTestTestfile.cmake\")\n"
       "else()\n"
       "  add_test(host_tests_NOT_BUILT host_tests_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")

  if(setup)
    add_test(NAME host_tests_setup COMMAND ${setup})
    # It comes after the suite's own first step (tests/CMakeLists.txt), as the cases do.
    set_tests_properties(host_tests_setup PROPERTIES FIXTURES_SETUP host_tests_setup FIXTURES_REQUIRED temp_folder
                                                     LABELS "${TARGET_PLATFORM}" ENVIRONMENT "${environment}")
  endif()
  if(cleanup)
    add_test(NAME host_tests_cleanup COMMAND ${cleanup})
    # Only the suite's first case needs the setup; the others need that
    # case (program_ends), so the cleanup follows them too.
    set_tests_properties(host_tests_cleanup PROPERTIES FIXTURES_CLEANUP "host_tests_setup;program_ends"
                                                       LABELS "${TARGET_PLATFORM}" ENVIRONMENT "${environment}")
  endif()
endfunction()
