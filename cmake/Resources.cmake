# A game's assets, in resources/ at the top of the tree, go beside the
# program, where it looks for them: copied into the build again whenever one
# changes, and installed and packed with it. A web page has them preloaded
# instead (see platforms/Web.cmake). Without any, nothing is added.
include_guard(GLOBAL)

set(RESOURCES_DIR "${PROJECT_SOURCE_DIR}/resources")

# The assets' paths, relative to resources/; the build is configured again when one comes or goes.
function(resource_files out)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE "${RESOURCES_DIR}" "${RESOURCES_DIR}/*")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Copies the assets beside the target's program and installs them beside it in DESTINATION.
function(ship_resources target destination)
  resource_files(files)
  if(NOT files)
    return()
  endif()
  set(copies "")
  foreach(file IN LISTS files)
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/resources/${file}")
    add_custom_command(OUTPUT "${copy}" COMMAND "${CMAKE_COMMAND}" -E copy "${RESOURCES_DIR}/${file}" "${copy}"
                       DEPENDS "${RESOURCES_DIR}/${file}" VERBATIM)
    list(APPEND copies "${copy}")
  endforeach()
  add_custom_target(${target}_resources DEPENDS ${copies})
  add_dependencies(${target} ${target}_resources)
  install(DIRECTORY "${RESOURCES_DIR}/" DESTINATION "${destination}/resources")
endfunction()
