# Refuses a game name that the build cannot take, right after project() and
# before anything is built: a name CMake keeps for its own targets, one this
# build gives its own targets and files, one Windows keeps for a device, or
# one with characters a target name cannot have. Such a name would otherwise
# fail late, in CMake's words, or only once the tests are configured.
include_guard(GLOBAL)

function(check_project_name name)
  set(rule "a game's name is made of letters, digits and the characters _.+- (for example my_game or my-game)")
  string(TOLOWER "${name}" lower)
  if(NOT name MATCHES "^[A-Za-z0-9_.+-]+$")
    set(reason "it has a character that a target's name cannot have")
  elseif(name MATCHES "^(all|clean|help|install|preinstall|edit_cache|rebuild_cache|test|package|package_source|ALL_BUILD|ZERO_CHECK|INSTALL|PACKAGE|RUN_TESTS|codegen)$")
    set(reason "CMake and CTest keep it for a target of their own")
  elseif(name MATCHES "^(program|raylib|raylib_build|host_tests|test_support|placeholder_stand_in|compile_cases)$" OR name MATCHES "_tests$")
    set(reason "this build names a target or file of its own so (the tests' programs end in _tests)")
  elseif(lower MATCHES "^(con|prn|aux|nul|com[1-9]|lpt[1-9])$")
    set(reason "Windows keeps it for a device, so no program can be named so there")
  else()
    return()
  endif()
  message(FATAL_ERROR "The game's name \"${name}\", in project() in CMakeLists.txt, cannot be used: ${reason}. "
                      "Rename it there: ${rule}.")
endfunction()
