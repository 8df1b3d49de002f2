# The program's Windows icon, rendered from the SVG at build time in the sizes Windows asks
# for (Explorer's views, the taskbar, the Start menu and the installed-apps list at 100 %
# to 250 %), so none of them scales a larger picture down. The 256 px image is kept as PNG,
# as Windows expects it; the smaller ones as 32-bit bitmaps. Used by the resource script
# (the executable's icon) and by the installer (the installed-apps entry).
set(PIXHAUL_WINDOWS_ICON_SIZES 16 20 24 32 40 48 64 256)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PIXHAUL_ICOTOOL icotool REQUIRED)
set(_svg ${PROJECT_SOURCE_DIR}/src/app/icon/pix-haul.svg)
set(_dir ${PROJECT_BINARY_DIR}/windows-icon)
set(_render "")
set(_images "")
foreach(_size IN LISTS PIXHAUL_WINDOWS_ICON_SIZES)
  set(_png ${_dir}/${_size}.png)
  list(APPEND _render COMMAND ${RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_png} ${_svg})
  if(_size EQUAL 256)
    list(APPEND _images --raw=${_png})
  else()
    list(APPEND _images ${_png})
  endif()
endforeach()
add_custom_command(OUTPUT ${PIXHAUL_WINDOWS_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
  ${_render}
  COMMAND ${PIXHAUL_ICOTOOL} --create --output=${PIXHAUL_WINDOWS_ICON} ${_images}
  DEPENDS ${_svg}
  COMMENT "Rendering the Windows icon (${PIXHAUL_WINDOWS_ICON_SIZES} px)"
  VERBATIM)
add_custom_target(pixhaul_windows_icon DEPENDS ${PIXHAUL_WINDOWS_ICON})

# A resource script that names the icon: compiled after the icon is made, and again when it
# changes. Called where the script is a source.
function(pixhaul_uses_windows_icon target rc)
  add_dependencies(${target} pixhaul_windows_icon)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${PIXHAUL_WINDOWS_ICON})
endfunction()
