# AddressSanitizer and UndefinedBehaviorSanitizer for the project's own
# targets; raylib is built apart and stays uninstrumented.
include_guard(GLOBAL)

option(SANITIZE "Build the project's own code with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(project_sanitizers target)
  if(SANITIZE)
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(${target} PRIVATE ${flags})
    target_link_options(${target} PRIVATE ${flags})
  endif()
endfunction()
