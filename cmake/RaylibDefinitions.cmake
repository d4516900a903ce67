# raylib's public definitions: the platform and the graphics level a raylib
# was built for, under the names raylib's own CMake target publishes them
# (PLATFORM_DESKTOP, GRAPHICS_API_OPENGL_33...). Code chooses by them, as
# raylib's examples choose GLSL 330 or 100 shaders; raylib::raylib carries
# them on every way raylib is found.
include_guard(GLOBAL)

# raylib's PLATFORM values, the macro each publishes and the level each
# builds for when none is asked for.
set(_raylib_platforms Desktop Web DRM)
set(_raylib_platform_Desktop PLATFORM_DESKTOP "3.3")
set(_raylib_platform_Web PLATFORM_WEB "ES 2.0")
set(_raylib_platform_DRM PLATFORM_DRM "ES 2.0")
# raylib's OPENGL_VERSION values and the macro each publishes, with the
# first line of the default shader a library built for it holds (none for
# 1.1, which has no shaders). A desktop raylib built here may be asked for
# the first three (RAYLIB_OPENGL_VERSIONS).
set(RAYLIB_OPENGL_VERSIONS "3.3" "2.1" "1.1")
set(_raylib_levels ${RAYLIB_OPENGL_VERSIONS} "ES 2.0")
set(_raylib_level_3_3 GRAPHICS_API_OPENGL_33 "#version 330")
set(_raylib_level_2_1 GRAPHICS_API_OPENGL_21 "#version 120")
set(_raylib_level_1_1 GRAPHICS_API_OPENGL_11 "")
set(_raylib_level_ES_2_0 GRAPHICS_API_OPENGL_ES2 "#version 100")

# Sets out_var to the definitions of a raylib built here for the platform
# (a PLATFORM value raylib takes) and the level (empty: the platform's own).
function(raylib_built_definitions platform level out_var)
  if(NOT platform IN_LIST _raylib_platforms)
    list(JOIN _raylib_platforms ", " known)
    message(FATAL_ERROR "raylib's PLATFORM is \"${platform}\" (in RAYLIB_TARGET_ARGS); this project builds raylib "
                        "for ${known}.")
  endif()
  list(GET _raylib_platform_${platform} 0 platform_macro)
  if(level STREQUAL "")
    list(GET _raylib_platform_${platform} 1 level)
  endif()
  string(REGEX REPLACE "[ .]" "_" key "${level}")
  list(GET _raylib_level_${key} 0 level_macro)
  set(${out_var} ${platform_macro} ${level_macro} PARENT_SCOPE)
endfunction()

# Sets out_var to the definitions an installed library file shows. Its
# platform is the windowing it calls: GLFW on the desktop, DRM's mode setting
# otherwise (an installed raylib is only ever a native one, never the web's).
# Its level is the default shader's #version line, which raylib compiles in
# for that level alone, and no shader at all for 1.1. Either is left out when
# the file shows none this project knows.
function(_raylib_library_definitions library out_var)
  set(definitions "")
  file(STRINGS "${library}" calls REGEX "^(glfwInit|drmModeGetResources)$")
  if("glfwInit" IN_LIST calls)
    list(APPEND definitions PLATFORM_DESKTOP)
  elseif("drmModeGetResources" IN_LIST calls)
    list(APPEND definitions PLATFORM_DRM)
  endif()
  file(STRINGS "${library}" versions REGEX "^#version [0-9]+")
  foreach(level IN LISTS _raylib_levels)
    string(REGEX REPLACE "[ .]" "_" key "${level}")
    list(GET _raylib_level_${key} 0 macro)
    list(GET _raylib_level_${key} 1 line)
    if((line AND versions MATCHES "(^|;)${line}") OR (NOT line AND NOT versions))
      list(APPEND definitions ${macro})
    endif()
  endforeach()
  set(${out_var} ${definitions} PARENT_SCOPE)
endfunction()

# Gives an installed raylib's target the platform and level its library
# file shows, where the target does not name them already.
function(raylib_complete_definitions target library)
  get_target_property(given ${target} INTERFACE_COMPILE_DEFINITIONS)
  get_target_property(options ${target} INTERFACE_COMPILE_OPTIONS)
  # pkg-config's Cflags arrive as options.
  foreach(option IN LISTS options)
    if(option MATCHES "^-D(.+)$")
      list(APPEND given "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  _raylib_library_definitions("${library}" shown)
  set(added "")
  foreach(family PLATFORM_ GRAPHICS_API_)
    set(named FALSE)
    foreach(definition IN LISTS given)
      if(definition MATCHES "^${family}[A-Z0-9_]+(=|$)")
        set(named TRUE)
      endif()
    endforeach()
    foreach(definition IN LISTS shown)
      if(NOT named AND definition MATCHES "^${family}")
        list(APPEND added ${definition})
      endif()
    endforeach()
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS ${added})
endfunction()
