# Hardening for the program: a position-independent executable with a stack
# protector, full RELRO and, where the optimiser lets it work, fortified
# libc calls.
include_guard(GLOBAL)

include(CheckPIESupported)
check_pie_supported()

function(project_hardening target)
  # A WebAssembly module runs in the browser's sandbox and has none of these.
  if(EMSCRIPTEN)
    return()
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE -fstack-protector-strong
                         $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
endfunction()
