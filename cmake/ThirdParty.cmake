# Libraries that come with their sources, each as it came in a folder of its
# own, third_party/NAME. Such a library is built with its own flags: none of
# the project's warnings, and never warnings as errors. Its headers are
# system headers to the code that uses it, and a CMakeLists.txt of its own
# adds nothing to the game's artifacts: its install rules are left out with
# it from the build of everything (EXCLUDE_FROM_ALL), and the targets that
# the game links are still built. Its notice ships with the program
# (Licenses.cmake).
include_guard(GLOBAL)

# add_third_party(NAME [SOURCES FILE...] [LINK TARGET...])
# Without SOURCES, third_party/NAME's own CMakeLists.txt builds it. With
# them, the library is a static library NAME of those files of the folder,
# whose headers are found from the folder and which links the targets LINK.
function(add_third_party name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
  set(folder "${PROJECT_SOURCE_DIR}/third_party/${name}")
  if(NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "add_third_party(${name}): there is no folder third_party/${name}; put the library there as it came")
  endif()
  # Seen by the library's own CMakeLists.txt too, which is read within this
  # call. Static, so that the program holds what it links of the library.
  set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
  set(BUILD_SHARED_LIBS OFF)
  if(arg_SOURCES)
    list(TRANSFORM arg_SOURCES PREPEND "${folder}/")
    add_library(${name} STATIC ${arg_SOURCES})
    target_include_directories(${name} SYSTEM PUBLIC "${folder}")
    target_link_libraries(${name} PUBLIC ${arg_LINK})
  elseif(EXISTS "${folder}/CMakeLists.txt")
    add_subdirectory("${folder}" "${PROJECT_BINARY_DIR}/third_party/${name}" EXCLUDE_FROM_ALL SYSTEM)
  else()
    message(FATAL_ERROR "add_third_party(${name}): third_party/${name} has no CMakeLists.txt; name the files to build with SOURCES")
  endif()
endfunction()

# third_party_notice(NAME FILE): the notice of third_party/NAME, for a
# library whose notice is not a LICENSE* or COPYING* file at the top of its
# folder (a header that holds its licence, say), FILE relative to the folder.
function(third_party_notice name file)
  set_property(GLOBAL PROPERTY THIRD_PARTY_NOTICE_${name} "${PROJECT_SOURCE_DIR}/third_party/${name}/${file}")
endfunction()
