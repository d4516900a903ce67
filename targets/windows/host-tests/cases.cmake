# The Windows program's own cases: its PE file, its resources, and the GUI
# program started as Explorer starts it.
if(TARGET_APPLIES)
  find_program(MINGW_OBJDUMP_EXECUTABLE x86_64-w64-mingw32-objdump REQUIRED)
  find_program(WRESTOOL_EXECUTABLE wrestool REQUIRED)
endif()
# Its cases build the program again as a GUI program, from the same sources and with the same settings.
set(gui_variant "")
if(NOT TESTS_BUILD_VARIANTS)
  set(gui_variant "-*/StartedAsExplorerDoes.*/Gui")
endif()
add_game_test(windows_exe_tests "${CMAKE_CURRENT_LIST_DIR}/windows_exe_test.cpp" TOOL_RUNS FIXTURE REQUIRED APPLIES ${TARGET_APPLIES}
             FILTER "${gui_variant}")
target_compile_definitions(windows_exe_tests PRIVATE
  OBJDUMP_PATH="${MINGW_OBJDUMP_EXECUTABLE}"
  WRESTOOL_PATH="${WRESTOOL_EXECUTABLE}"
  GAME_ICON_PATH="${game_icon}"
  GAME_VERSION="${game_version}"
  PROJECT_ROOT="${project_root}"
  TOOLCHAIN_FILE="${game_toolchain_file}"
  BUILD_TYPE="${CMAKE_BUILD_TYPE}"
  WARNINGS_AS_ERRORS="$<BOOL:${WARNINGS_AS_ERRORS}>")
