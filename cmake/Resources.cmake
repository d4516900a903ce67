# A game's assets, in resources/ at the top of the tree, go beside the
# program, where it looks for them: copied into the build again whenever one
# changes, and installed and packed with it. A web page has them preloaded
# instead (see targets/web/target.cmake). An asset deleted or renamed in
# resources/ leaves the build and the install too.
include_guard(GLOBAL)

set(RESOURCES_DIR "${PROJECT_SOURCE_DIR}/resources")

# The assets' paths, relative to resources/; the build is configured again when one comes or goes.
function(resource_files out)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE "${RESOURCES_DIR}" "${RESOURCES_DIR}/*")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Removes from a copy of resources/ in directory what is not among the assets' paths in files.
function(remove_stale_resources directory files)
  set(kept "")
  foreach(file IN LISTS files)
    while(file)
      list(APPEND kept "${file}")
      get_filename_component(file "${file}" DIRECTORY)
    endwhile()
  endforeach()
  file(GLOB_RECURSE present LIST_DIRECTORIES true RELATIVE "${directory}" "${directory}/*")
  # No IN_LIST, which an install script, run without the project's policies, lacks.
  foreach(entry IN LISTS present)
    list(FIND kept "${entry}" at)
    if(at EQUAL -1)
      file(REMOVE_RECURSE "${directory}/${entry}")
    endif()
  endforeach()
endfunction()

# Copies the assets beside the target's program and installs them beside it in DESTINATION.
function(ship_resources target destination)
  resource_files(files)
  set(copies_dir "${CMAKE_CURRENT_BINARY_DIR}/resources")
  remove_stale_resources("${copies_dir}" "${files}")
  # A prefix installed into before keeps no asset that is gone from resources/.
  install(CODE "include([==[${CMAKE_CURRENT_FUNCTION_LIST_FILE}]==])
remove_stale_resources(\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/resources\" [==[${files}]==])")
  if(NOT files)
    return()
  endif()
  set(copies "")
  foreach(file IN LISTS files)
    set(copy "${copies_dir}/${file}")
    add_custom_command(OUTPUT "${copy}" COMMAND "${CMAKE_COMMAND}" -E copy "${RESOURCES_DIR}/${file}" "${copy}"
                       DEPENDS "${RESOURCES_DIR}/${file}" VERBATIM)
    list(APPEND copies "${copy}")
  endforeach()
  add_custom_target(${target}_resources DEPENDS ${copies})
  add_dependencies(${target} ${target}_resources)
  install(DIRECTORY "${RESOURCES_DIR}/" DESTINATION "${destination}/resources")
endfunction()
