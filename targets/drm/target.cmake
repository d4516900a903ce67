# What a build for raylib's DRM platform adds: it is a Linux build
# (../linux/target.cmake) whose raylib draws with EGL and OpenGL ES 2.0
# through the kernel's mode setting (libdrm, gbm), on a console with no
# display server, and so with no GLFW.
include_guard(GLOBAL)

include("${CMAKE_CURRENT_LIST_DIR}/../linux/target.cmake")

# raylib draws with OpenGL ES 2.0 there, its one level for DRM. raylib 3.5
# keeps libdrm's path in its cache as DRM, the word its platform checks
# compare with: the next configure of its build would then match no platform
# and build for the desktop. The path is forgotten before each one.
macro(target_raylib)
  use_raylib(NO_INSTALLED PLATFORM_OPENGL ARGS -DPLATFORM=DRM -UDRM)
endmacro()

# raylib's own configure would go on without them and its build fail on the
# first missing header.
set(missing "")
foreach(library drm gbm EGL GLESv2)
  find_library(DRM_${library}_LIBRARY ${library})
  if(NOT DRM_${library}_LIBRARY)
    list(APPEND missing lib${library})
    unset(DRM_${library}_LIBRARY CACHE)
  endif()
endforeach()
find_path(DRM_MODE_HEADER xf86drmMode.h PATH_SUFFIXES libdrm)
if(NOT DRM_MODE_HEADER)
  list(APPEND missing xf86drmMode.h)
  unset(DRM_MODE_HEADER CACHE)
endif()
if(missing)
  target_field(packages drm packages)
  list(JOIN packages " " packages)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "raylib's DRM build needs ${missing}, which are missing. Install them with: "
                      "apt-get install --no-install-recommends ${packages}\n(or run scripts/setup.sh --drm)")
endif()
