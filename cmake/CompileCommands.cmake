# Editors and clangd look for compile_commands.json at the top of the tree.
# A build of this machine links it there when there is none, or when the
# one there no longer leads to a build; scripts/editor.sh points it at
# another. A cross build never takes it by itself: being configured first
# would make it the editor's without anyone choosing it.
include_guard(GLOBAL)

set(_compile_commands_link "${PROJECT_SOURCE_DIR}/compile_commands.json")
if(CMAKE_EXPORT_COMPILE_COMMANDS AND NOT CMAKE_CROSSCOMPILING AND NOT EXISTS "${_compile_commands_link}")
  file(REMOVE "${_compile_commands_link}")
  file(RELATIVE_PATH _compile_commands_target "${PROJECT_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/compile_commands.json")
  # A read-only tree goes without the link.
  file(CREATE_LINK "${_compile_commands_target}" "${_compile_commands_link}" RESULT _compile_commands_linked SYMBOLIC)
endif()
