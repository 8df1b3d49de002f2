# Packages made by CPack from the install rules: a Debian package on Linux (its
# dependencies found by dpkg-shlibdeps from the program's shared libraries), a zip of the
# runnable folder on Windows. `scripts/package` builds the Debian one.
set(CPACK_PACKAGE_NAME "pix-haul")
set(CPACK_PACKAGE_VENDOR "${PIXHAUL_PUBLISHER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "copies product images from the LucidLink filespace to the Desktop")
# Lines kept short for the package managers that show them as written.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "pix-haul is a one-window desktop tool that copies product images out of the"
  "shared LucidLink filespace onto the user's Desktop. It finds exactly the images"
  "that match a year, brands, a product type, image categories, a file type and a"
  "version policy, and copies them into pix-hauled on the Desktop without ever"
  "leaving a half-written file.")
set(CPACK_PACKAGE_CONTACT "pix-haul maintainers <pix-haul@artvault.com>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "pix-haul")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR "ZIP")
else()
  set(CPACK_GENERATOR "DEB")
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's icons are SVG, drawn by Qt's SVG plugins. Qt loads those at run time, so
# dpkg-shlibdeps cannot see them; without them every icon stays blank.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")

include(CPack)
