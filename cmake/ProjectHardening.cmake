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
  if(WIN32)
    # PE has no RELRO; its counterparts are a relocatable image and data that cannot run.
    # mingw-w64's stack protector is in libssp, which the driver links when it sees the flag.
    target_link_options(${target} PRIVATE -fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
  else()
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  endif()
endfunction()
