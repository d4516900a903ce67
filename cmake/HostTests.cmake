# Runs the test suite for a cross-built program. The tests are programs of
# this machine that start the program under test, so they are built apart,
# with the host's compiler, from the same tests/ sources, and their ctest
# tests become the cross build's own. The target's toolchain file names the
# launcher that runs the program here (CMAKE_CROSSCOMPILING_EMULATOR), and
# tests/host/targets.cmake the cases that apply to it.
include_guard(GLOBAL)

include(ExternalProject)

function(host_tests program)
  include("${PROJECT_SOURCE_DIR}/tests/host/targets.cmake")
  set(binary_dir "${CMAKE_BINARY_DIR}/host-tests")
  ExternalProject_Add(host_tests
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/tests/host"
    BINARY_DIR "${binary_dir}"
    CMAKE_ARGS
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DWARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}
      "-DAPP_PROGRAM=$<TARGET_FILE:${program}>"
      -DAPP_SYSTEM_NAME=${CMAKE_SYSTEM_NAME}
      "-DAPP_BUILD_DIR=${CMAKE_BINARY_DIR}"
      "-DRAYLIB_OPENGL_VERSION=${RAYLIB_OPENGL_VERSION}"
      "-DAPP_VERSION=${PROJECT_VERSION}"
      "-DAPP_ICON=${GAME_ICON}"
      "-DAPP_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
    # Cache entries keep lists and commands with arguments in one piece.
    CMAKE_CACHE_ARGS
      "-DAPP_LAUNCHER:STRING=${CMAKE_CROSSCOMPILING_EMULATOR}"
      "-DAPP_TEST_FILTER:STRING=${HOST_TESTS_FILTER}"
      "-DAPP_TEST_LABEL:STRING=${HOST_TESTS_LABEL}"
      "-DAPP_TEST_FIXTURE:STRING=$<$<BOOL:${HOST_TESTS_SETUP}>:host_tests_setup>"
      "-DAPP_TEST_ENVIRONMENT:STRING=${HOST_TESTS_ENVIRONMENT}"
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

  if(HOST_TESTS_SETUP)
    add_test(NAME host_tests_setup COMMAND ${HOST_TESTS_SETUP})
    set_tests_properties(host_tests_setup PROPERTIES FIXTURES_SETUP host_tests_setup LABELS "${HOST_TESTS_LABEL}"
                                                     ENVIRONMENT "${HOST_TESTS_ENVIRONMENT}")
  endif()
  if(HOST_TESTS_CLEANUP)
    add_test(NAME host_tests_cleanup COMMAND ${HOST_TESTS_CLEANUP})
    # Only the suite's first case needs the setup; the others need that
    # case (program_ends), so the cleanup follows them too.
    set_tests_properties(host_tests_cleanup PROPERTIES FIXTURES_CLEANUP "host_tests_setup;program_ends"
                                                       LABELS "${HOST_TESTS_LABEL}" ENVIRONMENT "${HOST_TESTS_ENVIRONMENT}")
  endif()
endfunction()
