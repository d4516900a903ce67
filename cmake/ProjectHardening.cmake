# The hardening that GCC and Clang give a program on every native target: a
# position-independent executable with a stack protector and, where the
# optimiser lets it work, fortified libc calls. Each platform module adds
# what its loader takes on top.
include_guard(GLOBAL)

include(CheckPIESupported)
# Programs link as C++; each language checked costs a configure two builds.
check_pie_supported(LANGUAGES CXX)

function(project_hardening target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE -fstack-protector-strong
                         $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
endfunction()
