# Links build/<preset>/program to the program after each build, so that the
# scripts and the editor's launch find it by one name, whatever the game is
# called and whatever suffix its target gives it (.exe, .html).
include_guard(GLOBAL)

function(program_link target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E create_symlink "$<TARGET_FILE_NAME:${target}>" "${CMAKE_BINARY_DIR}/program"
    VERBATIM)
endfunction()
