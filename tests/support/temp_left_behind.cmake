# The suite's first step (ctest's fixture temp_folder): removes from the temp
# folder what the cases of a suite that was killed left there, those whose
# names begin with PREFIX, by the rule of cmake/LeftBehind.cmake, with the
# bound of the longest case, BOUND in seconds.
#   cmake -DPREFIX=<prefix> -DBOUND=<seconds> -P temp_left_behind.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/LeftBehind.cmake")

# The temp folder of the cases: TMPDIR, else /tmp.
set(temp "$ENV{TMPDIR}")
if(temp STREQUAL "")
  set(temp "/tmp")
endif()
remove_left_behind("${temp}/${PREFIX}*" "${BOUND}")
