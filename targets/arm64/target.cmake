# A 64-bit Arm Linux build is a Linux build (../linux/target.cmake), cross-built.
include("${CMAKE_CURRENT_LIST_DIR}/../linux/target.cmake")
