# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix thread model, so
# std::thread and std::stop_token work). Tests run through Wine as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
# The static Qt for mingw-w64 (see the README's Windows section): PIXHAUL_WINDOWS_QT, by
# default build/qt6-mingw where scripts/test unpacks it. Its host tools (moc, rcc, uic) are
# the system's Qt of the same version.
if(NOT PIXHAUL_WINDOWS_QT)
  get_filename_component(PIXHAUL_WINDOWS_QT "${CMAKE_CURRENT_LIST_DIR}/../build/qt6-mingw" ABSOLUTE)
endif()
if(EXISTS "${PIXHAUL_WINDOWS_QT}/lib/cmake/Qt6")
  list(APPEND CMAKE_FIND_ROOT_PATH ${PIXHAUL_WINDOWS_QT})
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: Wine finds no mingw runtime DLLs next to them otherwise.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs the test programs (listing and running them, when CTest runs): quiet, with its
# own prefix inside the build folder so nothing touches the user's ~/.wine, and Qt's
# messages on the standard error stream, where CTest shows them (a Windows program would
# send them to the debugger). scripts/test prepares the prefix (tools/wine-prefix).
find_program(PIXHAUL_WINE NAMES wine64 wine)
if(PIXHAUL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix QT_FORCE_STDERR_LOGGING=1
      ${PIXHAUL_WINE})
endif()
