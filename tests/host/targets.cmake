# For each cross-built target: the gtest filter of the suite's cases that
# mean the same there (HOST_TESTS_FILTER), the label its tests carry
# (HOST_TESTS_LABEL), commands run once before and after them
# (HOST_TESTS_SETUP, HOST_TESTS_CLEANUP), and the environment they all run in
# (HOST_TESTS_ENVIRONMENT).
if(WIN32)
  # wine's C runtime leaves standard output unbuffered on a device such as
  # /dev/full or /dev/null, which also holds a closed stream
  # (scripts/wine-run.sh), and stdbuf cannot reach it: of the
  # undeliverable-output rows only the unbuffered ones apply. The fatal log
  # case preloads a Linux library; wine says nothing of a Linux driver that
  # did not load.
  set(HOST_TESTS_FILTER "-*/UndeliverableOutput.*/*Default:*/UndeliverableOutput.*/*Line:*/UndeliverableOutput.*/*ShortBuffer:FatalRaylibLog.*:OpenGlDriver.*")
  set(HOST_TESTS_LABEL windows)
  # The wine prefix is made before the tests, whose output must be the
  # program's alone, and its desktop is held from before the first case to
  # after the last.
  set(wine_desktop "${CMAKE_CURRENT_LIST_DIR}/wine-desktop.sh")
  set(wine_desktop_pid "${CMAKE_BINARY_DIR}/wine-desktop.pid")
  set(HOST_TESTS_SETUP "${wine_desktop}" hold "${wine_desktop_pid}" "${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(HOST_TESTS_CLEANUP "${wine_desktop}" release "${wine_desktop_pid}")
  # Each build directory's suite has a wine prefix, and so a desktop, of its
  # own: suites of several clones or presets run at once.
  set(HOST_TESTS_ENVIRONMENT "RAYLIB_STARTER_WINE_PREFIX=${CMAKE_BINARY_DIR}/wine")
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  # stdbuf cannot reach the program's own C library, so of the
  # undeliverable-output rows only those with the stream's default buffering
  # apply; the fatal log case preloads a library of this machine.
  set(HOST_TESTS_FILTER "-*/UndeliverableOutput.*/*Line:*/UndeliverableOutput.*/*Unbuffered:*/UndeliverableOutput.*/*ShortBuffer:FatalRaylibLog.*")
  set(HOST_TESTS_LABEL arm64)
elseif(EMSCRIPTEN)
  # A normal run. The other cases act on the program's own standard streams,
  # display or libraries, which a page does not have; the page's own checks
  # are in tests/web.
  set(HOST_TESTS_FILTER "*NormalRun.*")
  set(HOST_TESTS_LABEL web)
endif()
