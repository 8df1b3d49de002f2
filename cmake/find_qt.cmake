# Finds Qt once, at the top, so that its imported targets are visible in every directory
# (a static Qt's plugin targets must be, wherever Qt is linked).
#
# Qt Svg draws the window's glyphs and icons where it exists; without it (the static Qt for
# the Windows cross build has none) the build embeds them rendered to PNG instead.
#
# A Windows cross build needs a Qt built for mingw-w64 (PIXHAUL_WINDOWS_QT, see the README);
# without one it builds the engine alone.
set(_qt_components Core Gui Widgets)
if(PIXHAUL_BUILD_TESTS OR PIXHAUL_BUILD_TOOLS)
  list(APPEND _qt_components Test)
endif()

if(CMAKE_CROSSCOMPILING AND WIN32)
  find_package(Qt6 6.4 QUIET COMPONENTS ${_qt_components} OPTIONAL_COMPONENTS Svg)
  if(NOT Qt6_FOUND)
    message(WARNING "No Qt for Windows at '${PIXHAUL_WINDOWS_QT}': building the engine alone. "
      "Unpack ../shared/windows-qt/qt6-mingw-*.tar.xz into build/ (scripts/test does), or "
      "build one with that folder's `build` script and pass its prefix as PIXHAUL_WINDOWS_QT.")
    set(PIXHAUL_BUILD_UI OFF)
    return()
  endif()
  message(STATUS "Qt for Windows: ${Qt6_DIR}")
else()
  find_package(Qt6 REQUIRED COMPONENTS ${_qt_components} OPTIONAL_COMPONENTS Svg)
endif()
