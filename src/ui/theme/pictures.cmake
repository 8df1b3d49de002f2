# The theme's pictures: the style sheets' glyphs (check mark, radio dot, drop-down arrow) and
# the icons. Their sources are the SVGs beside this file. Where Qt Svg exists they are
# embedded as they are and drawn sharp at any scale. Without it (the static Qt of the
# Windows cross build) the build renders them with rsvg-convert into PNGs, each at the
# sizes the window draws it, 1x and 2x, and embeds those under the same names with .png.
function(pixhaul_theme_pictures target)
  set(_theme ${CMAKE_CURRENT_SOURCE_DIR}/theme)
  if(TARGET Qt6::Svg)
    target_sources(${target} PRIVATE ${_theme}/icons/theme_icons.qrc ${_theme}/glyphs/glyphs.qrc)
    target_link_libraries(${target} PUBLIC Qt6::Svg)
    target_compile_definitions(${target} PRIVATE PIXHAUL_PICTURE_SUFFIX=".svg")
    return()
  endif()

  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/theme_pictures)
  # glyphs: 16 px boxes (1x, @2x); icons: every side the window draws them at, 1x and 2x.
  set(_glyph_qrc "")
  set(_pngs "")
  foreach(_variant light dark)
    foreach(_name check check-disabled dot dot-disabled arrow arrow-disabled)
      foreach(_scale 1 2)
        math(EXPR _side "16 * ${_scale}")
        set(_rel glyphs/${_variant}/${_name}.png)
        if(_scale EQUAL 2)
          set(_rel glyphs/${_variant}/${_name}@2x.png)
        endif()
        add_custom_command(OUTPUT ${_out}/${_rel}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/glyphs/${_variant}
          COMMAND ${RSVG_CONVERT} -w ${_side} -h ${_side} -o ${_out}/${_rel}
                  ${_theme}/glyphs/${_variant}/${_name}.svg
          DEPENDS ${_theme}/glyphs/${_variant}/${_name}.svg VERBATIM)
        list(APPEND _pngs ${_out}/${_rel})
        string(REPLACE "glyphs/" "" _alias ${_rel})
        string(APPEND _glyph_qrc "  <file alias=\"${_alias}\">${_out}/${_rel}</file>\n")
      endforeach()
    endforeach()
  endforeach()

  set(_icon_qrc "")
  foreach(_name info folder viewRefresh)
    foreach(_side 16 20 24 32 40 48)
      set(_rel icons/${_name}-${_side}.png)
      add_custom_command(OUTPUT ${_out}/${_rel}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/icons
        COMMAND ${RSVG_CONVERT} -w ${_side} -h ${_side} -o ${_out}/${_rel}
                ${_theme}/icons/${_name}.svg
        DEPENDS ${_theme}/icons/${_name}.svg VERBATIM)
      list(APPEND _pngs ${_out}/${_rel})
      string(APPEND _icon_qrc "  <file alias=\"${_name}-${_side}.png\">${_out}/${_rel}</file>\n")
    endforeach()
  endforeach()

  # The resource names stay those of the SVG build (glyphs, theme_icons), so the code's
  # resource initialisers are the same.
  file(WRITE ${_out}/glyphs.qrc
    "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/glyphs\">\n${_glyph_qrc}</qresource>\n</RCC>\n")
  file(WRITE ${_out}/theme_icons.qrc
    "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/icons\">\n${_icon_qrc}</qresource>\n</RCC>\n")
  add_custom_target(${target}_pictures DEPENDS ${_pngs})
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${target}_pictures)
  target_sources(${target} PRIVATE ${_out}/glyphs.qrc ${_out}/theme_icons.qrc)
  target_compile_definitions(${target} PRIVATE PIXHAUL_PICTURE_SUFFIX=".png"
    PIXHAUL_ICON_SIDES=16,20,24,32,40,48)
endfunction()
