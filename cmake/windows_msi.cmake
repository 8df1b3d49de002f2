# The Windows installers, pix-haul-<version>-windows-x64.msi (per user) and
# pix-haul-<version>-windows-x64-per-machine.msi beside the zip, made by wixl (msitools) from
# packaging/pix-haul.wxs.in with the zip's signed program and notices, and signed
# themselves when the build is given a certificate. Built by the target
# pixhaul_windows_msi (scripts/package and scripts/test build it). Cross builds with the
# window only, after cmake/windows_zip.cmake.
if(NOT TARGET pixhaul_windows_zip)
  return()
endif()

find_program(PIXHAUL_WIXL wixl)
# msitools' msibuild writes what wixl leaves out (the program's version, below).
find_program(PIXHAUL_MSIBUILD msibuild)
if(NOT PIXHAUL_WIXL OR NOT PIXHAUL_MSIBUILD)
  message(STATUS "Windows installers: not built (no wixl or msibuild; scripts/setup --test installs them)")
  return()
endif()

# Two installers from one source (packaging/pix-haul.wxs.in): for the user who runs it, and
# for every user of the PC (Program Files, elevated).
set(_msi_user ${PROJECT_BINARY_DIR}/pix-haul-${PROJECT_VERSION}-windows-x64.msi)
set(_msi_machine ${PROJECT_BINARY_DIR}/pix-haul-${PROJECT_VERSION}-windows-x64-per-machine.msi)
set(_wxs_dir ${PROJECT_BINARY_DIR}/msi)
# wixl takes only paths relative to the source file's folder.
file(RELATIVE_PATH _stage ${_wxs_dir} ${PIXHAUL_WINDOWS_STAGE})
file(RELATIVE_PATH _icon ${_wxs_dir} ${PIXHAUL_WINDOWS_ICON})
set(_wxs ${_wxs_dir}/pix-haul.wxs)
# The upgrade rule's bound: Windows Installer compares the first three version fields.
math(EXPR _next_patch "${PROJECT_VERSION_PATCH} + 1")
set(PIXHAUL_MSI_NEXT_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${_next_patch})
# The names and links as XML text (a publisher may be "Smith & Sons", a link may carry a query).
function(_pixhaul_xml_text var)
  set(_text "${${var}}")
  string(REPLACE "&" "&amp;" _text "${_text}")
  string(REPLACE "<" "&lt;" _text "${_text}")
  string(REPLACE ">" "&gt;" _text "${_text}")
  string(REPLACE "\"" "&quot;" _text "${_text}")
  set(${var} "${_text}" PARENT_SCOPE)
endfunction()
function(_pixhaul_write_wxs)
  set(PIXHAUL_WINDOWS_ICON ${_icon})
  foreach(_name PIXHAUL_PUBLISHER PIXHAUL_ABOUT_URL PIXHAUL_HELP_URL)
    _pixhaul_xml_text(${_name})
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/pix-haul.wxs.in ${_wxs} @ONLY)
endfunction()
_pixhaul_write_wxs()

# wixl leaves the File table's Version empty, and Windows Installer then replaces the program
# by its date; the program's own file version goes there, with its language.
set(_set_version
  "UPDATE `File` SET `Version` = '${PIXHAUL_FILE_VERSION}', `Language` = '1033' WHERE `File` = 'pixhaul.exe'")

set(_make_msis)
foreach(_kind user machine)
  set(_msi ${_msi_${_kind}})
  set(_define)
  if(_kind STREQUAL "machine")
    set(_define -D PerMachine=1)
  endif()
  list(APPEND _make_msis
    COMMAND ${CMAKE_COMMAND} -E rm -f ${_msi}
    COMMAND ${PIXHAUL_WIXL} --arch x64 ${_define} --output ${_msi} ${_wxs}
    COMMAND ${PIXHAUL_MSIBUILD} ${_msi} -q ${_set_version}
    COMMAND ${CMAKE_COMMAND} -DFILE=${_msi} ${PIXHAUL_SIGN_ARGS})
endforeach()
add_custom_target(pixhaul_windows_msi
  ${_make_msis}
  DEPENDS ${_wxs} ${PIXHAUL_WINDOWS_ICON}
  COMMENT "Making the installers pix-haul-${PROJECT_VERSION}-windows-x64.msi (per user) and -per-machine.msi"
  VERBATIM)
add_dependencies(pixhaul_windows_msi pixhaul_windows_zip pixhaul_windows_icon)
message(STATUS "Windows installers: ${_msi_user} and ${_msi_machine} (target pixhaul_windows_msi)")
