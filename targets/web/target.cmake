# What a web build adds to the program: it becomes a page, NAME.html with its
# .js and .wasm, from the project's own offline shell page, installed and
# packed together. Standard output is the browser's console and the runtime
# exits when main returns, so the exit status reaches the page. The game's
# assets are preloaded into the page's file system from NAME.data; a page
# without any has no file system at all, which keeps it small. raylib is
# built here for the web, static (there are no shared libraries on the web),
# with Emscripten's GLFW.
include_guard(GLOBAL)

include(Icon)
include(Licenses)
include(Resources)

# raylib for the page: static, as the web has no shared libraries, with
# Emscripten's GLFW and WebGL, its one level; built for what the page is
# built for, for size in a MinSizeRel page, for speed in any other. Debian
# 12's Emscripten 3.1.6 lacks GLFW functions that raylib 5.5 and 6.0 call.
macro(target_raylib)
  if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
    set(_web_raylib_build_type MinSizeRel)
  else()
    set(_web_raylib_build_type Release)
  endif()
  use_raylib(STATIC NO_INSTALLED PLATFORM_OPENGL BUILD_TYPE ${_web_raylib_build_type} ARGS -DPLATFORM=Web
    GLFW_HEADER "${EMSCRIPTEN_ROOT_PATH}/system/include/GLFW/glfw3.h"
    GLFW_NAME "Emscripten's GLFW"
    GLFW_ADVICE "This is Emscripten ${EMSCRIPTEN_VERSION}; Emscripten 3.1.69 (Debian 13's) has them, and the pinned raylib builds with this one.")
endmacro()

# The page's heap, where the game's allocations and the assets it loads
# live: by default it grows as they need, as a desktop program's memory does;
# a size in MB fixes it there instead.
set(WEB_HEAP grow CACHE STRING "The page's heap: grow (from 16 MB, as the game needs) or a fixed size such as 256MB")
# A fixed heap is no smaller than Emscripten's default, and under the 2 GB
# that a page's memory reaches at most here.
if(WEB_HEAP STREQUAL "grow")
  set(WEB_HEAP_OPTIONS -sALLOW_MEMORY_GROWTH=1)
elseif(WEB_HEAP MATCHES "^([1-9][0-9]*)MB$" AND CMAKE_MATCH_1 GREATER_EQUAL 16 AND CMAKE_MATCH_1 LESS 2048)
  set(WEB_HEAP_OPTIONS -sINITIAL_MEMORY=${WEB_HEAP})
else()
  message(FATAL_ERROR "WEB_HEAP is \"${WEB_HEAP}\": it takes grow, or a size from 16MB to 2047MB such as 256MB")
endif()

# The shell page's title is the game's name until the program names its window.
set(WEB_SHELL_PAGE "${PROJECT_BINARY_DIR}/web/shell.html")
configure_file("${CMAKE_CURRENT_LIST_DIR}/shell.html" "${WEB_SHELL_PAGE}" @ONLY)
set(WEB_WINDOW_LIBRARY "${CMAKE_CURRENT_LIST_DIR}/window.js")

# Makes an executable a page.
function(web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html" LINK_DEPENDS "${WEB_SHELL_PAGE};${WEB_WINDOW_LIBRARY}")
  # Emscripten aborts at a throw unless catching is on, and the program's
  # failures travel as exceptions to main, which reports them. WebAssembly's
  # own exceptions cost nothing on calls that do not throw, unlike catching
  # through JavaScript, and every current browser has them.
  target_compile_options(${target} PRIVATE -fwasm-exceptions)
  target_link_options(${target} PRIVATE
    -fwasm-exceptions
    -sUSE_GLFW=3 -sEXIT_RUNTIME=1 -sENVIRONMENT=web ${WEB_HEAP_OPTIONS}
    # Debian's emcc fails to minify the page at -O1 and above.
    -sMINIFY_HTML=0
    "SHELL:--shell-file \"${WEB_SHELL_PAGE}\"" "SHELL:--js-library \"${WEB_WINDOW_LIBRARY}\"")
  resource_files(files)
  if(files)
    # A list of the assets, rewritten only when one comes or goes: with it,
    # an asset deleted or renamed links the page again, as an edited one does,
    # which packs app.data anew.
    set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.txt")
    string(JOIN "\n" list ${files})
    set(before "")
    if(EXISTS "${listed}")
      file(READ "${listed}" before)
    endif()
    if(NOT before STREQUAL list)
      file(WRITE "${listed}" "${list}")
    endif()
    list(TRANSFORM files PREPEND "${RESOURCES_DIR}/")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files} "${listed}")
    # The packer splits its argument at "@" and reads "@@" as one in a path.
    string(REPLACE "@" "@@" packed "${RESOURCES_DIR}")
    target_link_options(${target} PRIVATE "SHELL:--preload-file \"${packed}@/resources\"")
  else()
    target_link_options(${target} PRIVATE -sFILESYSTEM=0)
  endif()
endfunction()

# The forms of source/os.hpp's functions for this target.
set(OS_SOURCES
  "${PROJECT_SOURCE_DIR}/source/os_posix.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/os_web.cpp")

# A WebAssembly module runs in the browser's sandbox, which has no use for
# the native hardening.
function(make_target_program target)
  target_sources(${target} PRIVATE ${OS_SOURCES})
  web_page(${target})
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  set(page_files js wasm)
  resource_files(files)
  if(files)
    list(APPEND page_files data)
  endif()
  list(TRANSFORM page_files PREPEND "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.")
  install(FILES ${page_files} DESTINATION bin)
  # The favicon that the shell page names, beside the page in the build and the install.
  set(favicon "${CMAKE_CURRENT_BINARY_DIR}/favicon.png")
  add_custom_command(OUTPUT "${favicon}" COMMAND "${CMAKE_COMMAND}" -E copy "${GAME_ICON}" "${favicon}"
                     DEPENDS "${GAME_ICON}" VERBATIM)
  add_custom_target(${target}_favicon DEPENDS "${favicon}")
  add_dependencies(${target} ${target}_favicon)
  install(FILES "${favicon}" DESTINATION bin)
  # Emscripten compiles its C and C++ runtimes (musl, libc++) into the page; Debian's notice names them all.
  ship_licenses(bin emscripten=/usr/share/doc/emscripten/copyright)
endfunction()

set(CPACK_SYSTEM_NAME web)
set(CPACK_GENERATOR TGZ)
include(CPack)

# The suite run on the page through the launcher, and the page's own checks in the browsers.
function(target_tests program)
  host_tests(${program})
  add_subdirectory("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tests" target-tests)
endfunction()
