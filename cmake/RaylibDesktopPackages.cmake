# Stops configure with one message naming the Debian packages to install when
# the headers that raylib's desktop build needs are missing, rather than
# letting the build fail later in a wall of compiler errors.
include_guard(GLOBAL)

include(CheckIncludeFileCXX)
include(Targets)

# bundled_glfw says whether raylib builds its bundled GLFW.
function(raylib_require_desktop_packages bundled_glfw)
  # A cross build's toolchain brings its own headers, and raylib its bundled GLFW.
  if(CMAKE_CROSSCOMPILING)
    return()
  endif()

  set(headers GL/gl.h)
  if(bundled_glfw)
    # raylib then builds its bundled GLFW, which needs the X11 headers itself.
    list(APPEND headers X11/Xlib.h X11/extensions/Xrandr.h X11/extensions/Xinerama.h X11/Xcursor/Xcursor.h
         X11/extensions/XInput2.h)
  endif()

  set(CMAKE_REQUIRED_QUIET ON)
  set(missing "")
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER "HAVE_${header}" found)
    check_include_file_cxx("${header}" ${found})
    if(NOT ${found})
      list(APPEND missing ${header})
      # Forget the miss, so that the next configure looks again once the package is installed.
      unset(${found} CACHE)
    endif()
  endforeach()

  if(missing)
    # The development packages of this machine's row (targets/linux/target.txt) hold them.
    target_field(packages linux packages)
    list(FILTER packages INCLUDE REGEX "-dev$")
    list(JOIN packages " " packages)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "raylib's desktop build needs X11 and OpenGL development headers that are missing "
                        "(${missing}).\n"
                        "Install them with: apt-get install --no-install-recommends ${packages}\n"
                        "(or run scripts/setup.sh, which installs everything this project needs)")
  endif()
endfunction()
