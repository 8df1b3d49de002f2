# The notices that go with every package: who made pix-haul, and the licence texts of the
# third-party software in it. On Windows Qt is linked into the program, so Qt's LGPL (with
# the GPL it adds to), the way to relink, the licences of the libraries Qt bundles and of
# the mingw-w64 runtime come along; Debian's package uses the system's Qt, whose packages
# carry their own licences. Both carry the embedded fonts' OFL.
set(PIXHAUL_COMMON_LICENSES /usr/share/common-licenses CACHE PATH
  "Folder with the GNU licence texts LGPL-3 and GPL-3 (Debian's common-licenses)")
# Debian records the licence of every file of Qt's source, the bundled FreeType, HarfBuzz,
# libjpeg, libpng, PCRE2, zlib and double-conversion among them; the Qt for Windows is
# built from that same source.
set(PIXHAUL_QT_COPYRIGHT /usr/share/doc/libqt6core6/copyright CACHE FILEPATH
  "Licences of Qt's source and the libraries it bundles (Debian's qt6-base copyright file)")
set(PIXHAUL_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-x86-64-dev/copyright CACHE FILEPATH
  "Licences of the mingw-w64 runtime linked into the Windows program")
set(_ofl ${PROJECT_SOURCE_DIR}/third_party/fonts/OFL.txt)
if(NOT EXISTS ${_ofl})
  message(FATAL_ERROR "${_ofl} is missing: run scripts/fetch-fonts")
endif()

# Copies a licence text as it is, with the line ends given (UNIX or CRLF).
function(_pixhaul_copy_text from to newline)
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "${from} is missing (scripts/setup --test installs the package with it)")
  endif()
  file(READ ${from} _text)
  string(REPLACE "\r\n" "\n" _text "${_text}")
  if(newline STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" _text "${_text}")
  endif()
  file(WRITE ${to} "${_text}")
endfunction()

# Writes the notices for `kind` (windows or debian) into `dir`; Windows' with CRLF line
# ends, as Notepad of every Windows 10 shows them. Sets PIXHAUL_NOTICE_FILES.
function(pixhaul_write_notices kind dir)
  if(kind STREQUAL "windows")
    set(_newline CRLF)
    set(_notices NOTICES.txt)
    _pixhaul_copy_text(${PIXHAUL_COMMON_LICENSES}/LGPL-3 ${dir}/LGPL-3.txt CRLF)
    _pixhaul_copy_text(${PIXHAUL_COMMON_LICENSES}/GPL-3 ${dir}/GPL-3.txt CRLF)
    _pixhaul_copy_text(${PIXHAUL_QT_COPYRIGHT} ${dir}/Qt-licences.txt CRLF)
    _pixhaul_copy_text(${PIXHAUL_MINGW_COPYRIGHT} ${dir}/mingw-w64-licences.txt CRLF)
    set(_files ${dir}/NOTICES.txt ${dir}/LGPL-3.txt ${dir}/GPL-3.txt ${dir}/Qt-licences.txt
      ${dir}/mingw-w64-licences.txt ${dir}/OFL.txt)
  else()
    set(_newline UNIX)
    # Debian's place for a package's copyright and licences.
    set(_notices copyright)
    set(_files ${dir}/copyright ${dir}/OFL.txt)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/NOTICES-${kind}.txt.in ${dir}/${_notices}
    @ONLY NEWLINE_STYLE ${_newline})
  _pixhaul_copy_text(${_ofl} ${dir}/OFL.txt ${_newline})
  set(PIXHAUL_NOTICE_FILES ${_files} PARENT_SCOPE)
endfunction()
