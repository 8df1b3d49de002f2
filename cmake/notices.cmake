# The notices that go with every package: who made pix-haul, and the licence texts of the
# third-party software in it. On Windows Qt is linked into the program, so Qt's LGPL (with
# the GPL it adds to) and the way to relink come along; Debian's package uses the system's
# Qt, whose packages carry their own licences. Both carry the embedded fonts' OFL.
set(PIXHAUL_COMMON_LICENSES /usr/share/common-licenses CACHE PATH
  "Folder with the GNU licence texts LGPL-3 and GPL-3 (Debian's common-licenses)")
set(_ofl ${PROJECT_SOURCE_DIR}/third_party/fonts/OFL.txt)
if(NOT EXISTS ${_ofl})
  message(FATAL_ERROR "${_ofl} is missing: run scripts/fetch-fonts")
endif()

# Writes the notices for `kind` (windows or debian) into `dir`; Windows' with CRLF line
# ends, as Notepad of every Windows 10 shows them. Sets PIXHAUL_NOTICE_FILES.
function(pixhaul_write_notices kind dir)
  if(kind STREQUAL "windows")
    set(_newline CRLF)
    set(_notices NOTICES.txt)
    foreach(_text LGPL-3 GPL-3)
      if(NOT EXISTS ${PIXHAUL_COMMON_LICENSES}/${_text})
        message(FATAL_ERROR "${PIXHAUL_COMMON_LICENSES}/${_text} is missing (Debian's base-files has it)")
      endif()
      configure_file(${PIXHAUL_COMMON_LICENSES}/${_text} ${dir}/${_text}.txt @ONLY
        NEWLINE_STYLE ${_newline})
    endforeach()
    set(_files ${dir}/NOTICES.txt ${dir}/LGPL-3.txt ${dir}/GPL-3.txt ${dir}/OFL.txt)
  else()
    set(_newline UNIX)
    # Debian's place for a package's copyright and licences.
    set(_notices copyright)
    set(_files ${dir}/copyright ${dir}/OFL.txt)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/NOTICES-${kind}.txt.in ${dir}/${_notices}
    @ONLY NEWLINE_STYLE ${_newline})
  configure_file(${_ofl} ${dir}/OFL.txt @ONLY NEWLINE_STYLE ${_newline})
  set(PIXHAUL_NOTICE_FILES ${_files} PARENT_SCOPE)
endfunction()
