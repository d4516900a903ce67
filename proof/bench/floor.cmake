# Adds the benchmarks' programs to a build of the project, which knows
# nothing of them, both against the same raylib and compiled and linked as
# the program is (on the web, pages like the program's): the reference
# program, and a CPU-heavy frame loop. project() includes this file
# (CMAKE_PROJECT_INCLUDE) before raylib is found, so it includes itself
# again at the end of the top directory, when raylib::raylib and the program
# are there.
if(NOT TARGET raylib::raylib)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL include "${CMAKE_PROJECT_INCLUDE}")
  return()
endif()
get_filename_component(_bench_dir "${CMAKE_PROJECT_INCLUDE}" DIRECTORY)

function(bench_program target source)
  add_executable(${target} "${_bench_dir}/${source}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_link_libraries(${target} PRIVATE raylib::raylib)
  apply_project_settings(${target})
  # The program's own flags and page: the same runtime, hardening and link.
  foreach(property IN ITEMS COMPILE_OPTIONS LINK_OPTIONS SUFFIX LINK_DEPENDS)
    get_target_property(value ${CMAKE_PROJECT_NAME} ${property})
    if(value)
      set_property(TARGET ${target} PROPERTY ${property} "${value}")
    endif()
  endforeach()
endfunction()

bench_program(raylib_floor floor.cpp)
bench_program(frame_workload frame_workload.cpp)
if(EMSCRIPTEN)
  # The page loads are measured in the tests' browser.
  include("${PROJECT_SOURCE_DIR}/../../targets/web/WebBrowser.cmake")
  web_browser_require()
endif()
