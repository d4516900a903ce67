# Adds the benchmark's reference program to a build of the project, which
# knows nothing of it: included by project() through CMAKE_PROJECT_INCLUDE,
# it adds this directory once the project has defined raylib::raylib.
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL add_subdirectory "${CMAKE_CURRENT_LIST_DIR}" bench)
