# The program's place in a Linux desktop: the desktop entry and the icon in the hicolor
# theme, rendered from the SVG at build time in every size the theme lists for apps.
set(PIXHAUL_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(_icon_svg ${PROJECT_SOURCE_DIR}/src/app/icon/pix-haul.svg)
set(_hicolor ${PROJECT_BINARY_DIR}/hicolor)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(_icon_pngs "")
foreach(_size IN LISTS PIXHAUL_ICON_SIZES)
  set(_png ${_hicolor}/${_size}x${_size}/apps/${PIXHAUL_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_hicolor}/${_size}x${_size}/apps
    COMMAND ${RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_png} ${_icon_svg}
    DEPENDS ${_icon_svg}
    COMMENT "Rendering the ${_size} px desktop icon"
    VERBATIM)
  list(APPEND _icon_pngs ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
add_custom_target(pixhaul_desktop_icons ALL DEPENDS ${_icon_pngs})

configure_file(${PROJECT_SOURCE_DIR}/packaging/pix-haul.desktop.in
  ${PROJECT_BINARY_DIR}/${PIXHAUL_APP_ID}.desktop @ONLY)

install(FILES ${PROJECT_BINARY_DIR}/${PIXHAUL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${PIXHAUL_APP_ID}.svg)
