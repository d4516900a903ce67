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

# raylib 3.5's miniaudio leaks its PulseAudio context (pa_context_new, never
# unreferenced) whenever no sound server answers, as on a machine with ALSA
# alone and in the tests. The leak check is for the project's own code, so a
# raylib built here for it leaves that backend out and goes straight to ALSA.
if(SANITIZE)
  list(APPEND RAYLIB_C_DEFINES MA_NO_PULSEAUDIO)
endif()
