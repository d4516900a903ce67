# Start and finish lines for long work: a clock to time it, and, run as a
# script by a build step, the lines themselves and a quiet run of the work:
#   cmake -DPROGRESS=start  -DSTAMP=<file> "-DLINE=<start line>" [-DIF_EXISTS=<file> "-DTHEN_LINE=<line>"] -P Progress.cmake
#   cmake -DPROGRESS=finish -DSTAMP=<file> "-DLINE=<finish line, before the time>" -P Progress.cmake
#   cmake -DPROGRESS=run_quietly -DLOG=<file> "-DLINE=<what fails>" -P Progress.cmake -- <command>...
# The start line is THEN_LINE when the file IF_EXISTS names is there.
# The finish line is printed only after a start line, so a step that is run
# again with nothing to do prints nothing. A run keeps the command's output
# in the log and shows it only when the command fails.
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
    if(DEFINED IF_EXISTS AND EXISTS "${IF_EXISTS}")
      set(LINE "${THEN_LINE}")
    endif()
    message(NOTICE "${LINE}")
  elseif(PROGRESS STREQUAL "finish" AND EXISTS "${STAMP}")
    file(READ "${STAMP}" start)
    file(REMOVE "${STAMP}")
    progress_elapsed("${start}" elapsed)
    message(NOTICE "${LINE} ${elapsed}")
  elseif(PROGRESS STREQUAL "run_quietly")
    set(command "")
    set(after_separator FALSE)
    math(EXPR last "${CMAKE_ARGC} - 1")
    foreach(i RANGE ${last})
      if(after_separator)
        list(APPEND command "${CMAKE_ARGV${i}}")
      elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(after_separator TRUE)
      endif()
    endforeach()
    execute_process(COMMAND ${command} OUTPUT_FILE "${LOG}" ERROR_FILE "${LOG}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      # ninja prints a failed command's output right after its FAILED line;
      # what follows may be other jobs' warnings, so show from there.
      file(READ "${LOG}" output)
      string(FIND "${output}" "FAILED: " start)
      if(start EQUAL -1)
        string(LENGTH "${output}" length)
        math(EXPR start "${length} - 3000")
        if(start LESS 0)
          set(start 0)
        endif()
      endif()
      string(SUBSTRING "${output}" ${start} 3000 excerpt)
      string(STRIP "${excerpt}" excerpt)
      string(REPLACE "\n" "\n  " excerpt "${excerpt}")
      message(FATAL_ERROR "${LINE} failed (${result}); from ${LOG}:\n  ${excerpt}\n")
    endif()
  endif()
endif()
