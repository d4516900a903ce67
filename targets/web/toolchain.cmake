# Builds for the web with Debian's Emscripten: the program becomes a page
# (NAME.html, with its NAME.js and NAME.wasm), and its tests run it in headless
# Chromium and in Firefox.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Targets.cmake")
game_target_default(web)
set(_web_platform_file /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS "${_web_platform_file}")
  target_field(_web_packages web compiler)
  list(JOIN _web_packages " " _web_packages)
  message(FATAL_ERROR "The web build needs Debian's Emscripten, which is missing. "
                      "Install it with: apt-get install --no-install-recommends ${_web_packages} "
                      "(or run scripts/setup.sh --web)")
endif()

# The program is a page, so it runs in a browser, not in node as
# Emscripten's default would have it; the tests install the launcher's
# node modules into WEB_BROWSER_MODULES.
find_program(WEB_NODE_EXECUTABLE node)
target_field(_web_launcher web launcher)
get_filename_component(_web_launcher "${TARGETS_DIR}/../${_web_launcher}" ABSOLUTE)
set(WEB_BROWSER_MODULES "${CMAKE_BINARY_DIR}/_deps/browser")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND}" -E env "NODE_PATH=${WEB_BROWSER_MODULES}/node_modules"
                                  "${WEB_NODE_EXECUTABLE}" "${_web_launcher}")
include("${_web_platform_file}")

# emcc's optimising link runs node tools that need Debian's node modules,
# which this machine's node does not search by itself.
set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)
