# The Windows installer, pix-haul-<version>-windows-x64.msi beside the zip, made by wixl
# (msitools) from packaging/pix-haul.wxs.in with the zip's signed program and notices, and
# signed itself when the build is given a certificate. Built by the target
# pixhaul_windows_msi (scripts/package and scripts/test build it). Cross builds with the
# window only, after cmake/windows_zip.cmake.
if(NOT TARGET pixhaul_windows_zip)
  return()
endif()

find_program(PIXHAUL_WIXL wixl)
if(NOT PIXHAUL_WIXL)
  message(STATUS "Windows installer: not built (no wixl; scripts/setup --test installs it)")
  return()
endif()

set(_msi ${PROJECT_BINARY_DIR}/pix-haul-${PROJECT_VERSION}-windows-x64.msi)
set(_wxs_dir ${PROJECT_BINARY_DIR}/msi)
# wixl takes only paths relative to the source file's folder.
file(RELATIVE_PATH _stage ${_wxs_dir} ${PIXHAUL_WINDOWS_STAGE})
file(RELATIVE_PATH _icon ${_wxs_dir} ${PIXHAUL_WINDOWS_ICON})
set(_wxs ${_wxs_dir}/pix-haul.wxs)
# The upgrade rule's bound: Windows Installer compares the first three version fields.
math(EXPR _next_patch "${PROJECT_VERSION_PATCH} + 1")
set(PIXHAUL_MSI_NEXT_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${_next_patch})
# The names as XML text (a publisher may be "Smith & Sons").
function(_pixhaul_write_wxs)
  set(PIXHAUL_WINDOWS_ICON ${_icon})
  string(REPLACE "&" "&amp;" PIXHAUL_PUBLISHER "${PIXHAUL_PUBLISHER}")
  string(REPLACE "<" "&lt;" PIXHAUL_PUBLISHER "${PIXHAUL_PUBLISHER}")
  string(REPLACE ">" "&gt;" PIXHAUL_PUBLISHER "${PIXHAUL_PUBLISHER}")
  string(REPLACE "\"" "&quot;" PIXHAUL_PUBLISHER "${PIXHAUL_PUBLISHER}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/pix-haul.wxs.in ${_wxs} @ONLY)
endfunction()
_pixhaul_write_wxs()

add_custom_target(pixhaul_windows_msi
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_msi}
  COMMAND ${PIXHAUL_WIXL} --arch x64 --output ${_msi} ${_wxs}
  COMMAND ${CMAKE_COMMAND} -DFILE=${_msi} ${PIXHAUL_SIGN_ARGS}
  DEPENDS ${_wxs} ${PIXHAUL_WINDOWS_ICON}
  COMMENT "Making the installer pix-haul-${PROJECT_VERSION}-windows-x64.msi"
  VERBATIM)
add_dependencies(pixhaul_windows_msi pixhaul_windows_zip pixhaul_windows_icon)
message(STATUS "Windows installer: ${_msi} (target pixhaul_windows_msi)")
