# Start and finish lines for long work: a clock to time it, and, run as a
# script by a build step, the lines themselves:
#   cmake -DPROGRESS=start  -DSTAMP=<file> "-DLINE=<start line>" -P Progress.cmake
#   cmake -DPROGRESS=finish -DSTAMP=<file> "-DLINE=<finish line, before the time>" -P Progress.cmake
# The finish line is printed only after a start line, so a step that is run
# again with nothing to do prints nothing.
include_guard(GLOBAL)

# Sets out_var to the time now, in microseconds.
function(progress_clock out_var)
  string(TIMESTAMP now "%s%f" UTC)
  set(${out_var} "${now}" PARENT_SCOPE)
endfunction()

# Sets out_var to the time since start, such as "14.2 s".
function(progress_elapsed start out_var)
  progress_clock(now)
  math(EXPR tenths "(${now} - ${start}) / 100000")
  math(EXPR seconds "${tenths} / 10")
  math(EXPR fraction "${tenths} % 10")
  set(${out_var} "${seconds}.${fraction} s" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(PROGRESS STREQUAL "start")
    progress_clock(start)
    file(WRITE "${STAMP}" "${start}")
    message(NOTICE "${LINE}")
  elseif(PROGRESS STREQUAL "finish" AND EXISTS "${STAMP}")
    file(READ "${STAMP}" start)
    file(REMOVE "${STAMP}")
    progress_elapsed("${start}" elapsed)
    message(NOTICE "${LINE} ${elapsed}")
  endif()
endif()
