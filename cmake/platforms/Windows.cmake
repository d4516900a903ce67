# What a Windows build adds to the program: one static .exe that needs
# nothing beside it on a stock Windows, hardened for the PE loader, and a
# .zip with it, the game's assets and the licences of what is linked into
# it. raylib is built here for Windows, static, with its bundled GLFW.
include_guard(GLOBAL)

include(Licenses)
include(ProjectHardening)
include(Resources)

set(RAYLIB_LIBRARY_TYPE STATIC)
set(RAYLIB_USE_INSTALLED OFF)
# What a static raylib and its bundled GLFW take from Windows.
set(RAYLIB_SYSTEM_LIBRARIES opengl32 gdi32 winmm)

# The forms of source/platform.hpp's functions for this target.
set(PLATFORM_SOURCES
  "${PROJECT_SOURCE_DIR}/source/platform_windows.cpp")

function(make_platform_program target)
  target_sources(${target} PRIVATE ${PLATFORM_SOURCES})
  project_hardening(${target})
  # PE has no RELRO; its counterparts are a relocatable image and data that cannot run.
  # mingw-w64's stack protector is in libssp, which the driver links when it sees the flag.
  # A release .exe without its symbol table is half the size.
  target_link_options(${target} PRIVATE -static -fstack-protector-strong
                      -Wl,--dynamicbase,--nxcompat,--high-entropy-va $<$<CONFIG:Release>:-s>)
  install(TARGETS ${target} RUNTIME DESTINATION .)
  ship_resources(${target} .)
  # mingw-w64's C runtime and threads library are linked into the program: their notices travel with it.
  ship_licenses(. mingw-w64=/usr/share/doc/mingw-w64-common/copyright)
endfunction()

set(CPACK_GENERATOR ZIP)
include(CPack)
