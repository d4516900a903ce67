# Warnings for the project's own targets; raylib's sources keep their own.
# The set is chosen for game code: it finds shadowed names, fields left out
# of an initializer and code only one compiler takes, and passes raylib's
# idiom in C++ (Color{...}, {} for zero). -Wconversion is left out: in
# raylib's examples it found only the int and float that raylib's own
# functions mix (pixels and positions).
include_guard(GLOBAL)

option(WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" OFF)

function(project_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
