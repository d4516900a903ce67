# What every target of the project's own code shares: the language standard,
# the warnings, in sanitized builds the sanitizers, in builds to ship no
# path of the clone, and on Linux compressed debug information.
include_guard(GLOBAL)

include(ProjectSanitizers)
include(ProjectWarnings)

# Debug information is most of a Linux build's size; compressed, as gdb,
# valgrind and the sanitizers read it, it takes about a third. raylib's build
# takes the same flag, at compile and at link.
set(PROJECT_DEBUG_COMPRESSION "")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(PROJECT_DEBUG_COMPRESSION -gz)
endif()

function(apply_project_settings target)
  target_compile_features(${target} PRIVATE cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  project_warnings(${target})
  project_sanitizers(${target})
  # A build to ship holds no path of the clone it was built in, so that every
  # clone makes the same bytes; builds with debug information keep theirs for the debugger.
  target_compile_options(${target} PRIVATE "$<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>")
  target_compile_options(${target} PRIVATE ${PROJECT_DEBUG_COMPRESSION})
  target_link_options(${target} PRIVATE ${PROJECT_DEBUG_COMPRESSION})
endfunction()
