# Compiles through ccache when it is installed. Paths below the source tree
# are made relative first, so that another clone of the project on the same
# machine reuses the objects, raylib's among them.
include_guard(GLOBAL)

option(USE_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_EXECUTABLE ccache)

if(USE_CCACHE AND CCACHE_EXECUTABLE AND NOT CMAKE_C_COMPILER_LAUNCHER AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_ccache_launcher "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_DEPEND=true
      "${CCACHE_EXECUTABLE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${_ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache_launcher})
  message(STATUS "ccache: compiling through ${CCACHE_EXECUTABLE}")
endif()
