# What a run cut short (by Ctrl-C, or a kill) leaves behind: a folder or file
# that a later run removes. Whatever is older than twice the bound of the run
# that makes it is no live run's.
include_guard(GLOBAL)

# Removes what matches the pattern (a glob) and is older than twice bound, in seconds.
function(remove_left_behind pattern bound)
  file(GLOB left_behind LIST_DIRECTORIES true "${pattern}")
  string(TIMESTAMP now "%s" UTC)
  math(EXPR oldest "${now} - 2 * ${bound}")
  foreach(path IN LISTS left_behind)
    file(TIMESTAMP "${path}" made "%s" UTC)
    if(made LESS oldest)
      file(REMOVE_RECURSE "${path}")
    endif()
  endforeach()
endfunction()
