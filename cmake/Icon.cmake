# The game's icon is one image, source/icon.png. Each target makes its own
# form of it at build time: the icon in the Windows program's resources, the
# web page's favicon, and the Linux tree's icon for its menu entry.
include_guard(GLOBAL)

set(GAME_ICON "${PROJECT_SOURCE_DIR}/source/icon.png")
