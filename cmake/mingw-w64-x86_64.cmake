# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix thread model, so
# std::thread and std::stop_token work). Tests run through Wine as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: Wine finds no mingw runtime DLLs next to them otherwise.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs the test programs (test discovery at build time and CTest): quiet, headless,
# with its own prefix inside the build folder so nothing touches the user's ~/.wine.
find_program(PIXHAUL_WINE NAMES wine64 wine)
if(PIXHAUL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix ${PIXHAUL_WINE})
endif()
