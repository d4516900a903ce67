# Adds the benchmarks' programs to a build of the project, which knows
# nothing of them: the reference program, in C and against the same raylib,
# and on the desktop a CPU-heavy frame loop compiled as the game's own code
# is. project() includes this file (CMAKE_PROJECT_INCLUDE) before raylib is
# found, so it includes itself again at the end of the top directory, when
# raylib::raylib is there.
if(NOT TARGET raylib::raylib)
  enable_language(C)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL include "${CMAKE_PROJECT_INCLUDE}")
  return()
endif()
get_filename_component(_floor_dir "${CMAKE_PROJECT_INCLUDE}" DIRECTORY)
add_executable(raylib_floor "${_floor_dir}/floor.c")
set_target_properties(raylib_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
target_link_libraries(raylib_floor PRIVATE raylib::raylib)
if(EMSCRIPTEN)
  web_page(raylib_floor)
  # The page loads are measured in the tests' browser.
  include(WebBrowser)
  web_browser_require()
else()
  add_executable(frame_workload "${_floor_dir}/frame_workload.cpp")
  set_target_properties(frame_workload PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_link_libraries(frame_workload PRIVATE raylib::raylib)
  apply_project_settings(frame_workload)
endif()
