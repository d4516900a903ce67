# What every target of the project's own code shares: the language standard,
# the warnings, in sanitized builds the sanitizers, and in builds to ship no
# path of the clone.
include_guard(GLOBAL)

include(ProjectSanitizers)
include(ProjectWarnings)

function(apply_project_settings target)
  target_compile_features(${target} PRIVATE cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  project_warnings(${target})
  project_sanitizers(${target})
  # A build to ship holds no path of the clone it was built in, so that every
  # clone makes the same bytes; builds with debug information keep theirs for the debugger.
  target_compile_options(${target} PRIVATE "$<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>")
endfunction()
