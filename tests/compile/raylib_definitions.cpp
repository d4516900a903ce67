// raylib's platform and graphics definitions reach code built against it, as
// raylib's examples choose their shaders by them: one of each, and those this
// build asks raylib for (EXPECTED_PLATFORM and EXPECTED_GRAPHICS, the macro
// names, from CMakeLists.txt) where it asks.
#include <raylib.h>

#if defined(PLATFORM_DESKTOP) + defined(PLATFORM_WEB) + defined(PLATFORM_DRM) != 1
#error "raylib's definitions should name one platform: PLATFORM_DESKTOP, PLATFORM_WEB or PLATFORM_DRM"
#endif
#if defined(GRAPHICS_API_OPENGL_33) + defined(GRAPHICS_API_OPENGL_21) + defined(GRAPHICS_API_OPENGL_11) + \
        defined(GRAPHICS_API_OPENGL_ES2) !=                                                               \
    1
#error "raylib's definitions should name one graphics level: GRAPHICS_API_OPENGL_33, _21, _11 or _ES2"
#endif

// An expected macro that is not defined stops the compile as an undeclared name.
#ifdef EXPECTED_PLATFORM
static_assert(EXPECTED_PLATFORM == 1, "raylib's platform macro is defined to something other than 1");
#endif
#ifdef EXPECTED_GRAPHICS
static_assert(EXPECTED_GRAPHICS == 1, "raylib's graphics macro is defined to something other than 1");
#endif
