# What every target of the project's own code shares: the language standard,
# the warnings and, in sanitized builds, the sanitizers.
include_guard(GLOBAL)

include(ProjectSanitizers)
include(ProjectWarnings)

function(apply_project_settings target)
  target_compile_features(${target} PRIVATE cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  project_warnings(${target})
  project_sanitizers(${target})
endfunction()
