# Editors and clangd look for compile_commands.json at the top of the tree.
# The first build configured links it there; a link that no longer leads to
# a build is made again by the next one.
include_guard(GLOBAL)

set(_compile_commands_link "${CMAKE_SOURCE_DIR}/compile_commands.json")
if(CMAKE_EXPORT_COMPILE_COMMANDS AND NOT EXISTS "${_compile_commands_link}")
  file(REMOVE "${_compile_commands_link}")
  file(RELATIVE_PATH _compile_commands_target "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/compile_commands.json")
  # A read-only tree goes without the link.
  file(CREATE_LINK "${_compile_commands_target}" "${_compile_commands_link}" RESULT _compile_commands_linked SYMBOLIC)
endif()
