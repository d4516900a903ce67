# Warnings for the project's own targets; raylib's sources keep their own.
include_guard(GLOBAL)

option(WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" OFF)

function(project_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
  if(WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
