# The program's version, written once in project(VERSION), and the build number, which tells
# two builds of one version apart: both are handed to everything that shows them, the
# application metadata, the Windows version record, the manifest and the installers' File
# table. The build number comes from the environment at configure time (scripts/test and
# scripts/package set it to the commit count); a build without it is build 0. The publisher
# is the one build setting behind every "made by" the Windows build shows: the version
# record's company and copyright, the installer's manufacturer (the installed-apps list)
# and the packages' vendor; the about and help links of the installed-apps entry go with it.
set(PIXHAUL_BUILD_NUMBER "$ENV{PIXHAUL_BUILD_NUMBER}")
if(PIXHAUL_BUILD_NUMBER STREQUAL "")
  set(PIXHAUL_BUILD_NUMBER 0)
elseif(NOT PIXHAUL_BUILD_NUMBER MATCHES "^(0|[1-9][0-9]*)$" OR PIXHAUL_BUILD_NUMBER GREATER 65535)
  # A version field of Windows holds 16 bits.
  message(FATAL_ERROR "PIXHAUL_BUILD_NUMBER is ${PIXHAUL_BUILD_NUMBER}: a whole number from 0 to 65535")
endif()
set(PIXHAUL_PUBLISHER "Artvault" CACHE STRING
  "Who publishes pix-haul: the company and copyright of the Windows version record and installer")
set(PIXHAUL_ABOUT_URL "https://artvault.com/pix-haul" CACHE STRING
  "The About link of pix-haul's entry in Installed apps (the installers' ARPURLINFOABOUT)")
set(PIXHAUL_HELP_URL "https://artvault.com/pix-haul/help" CACHE STRING
  "The Help link of pix-haul's entry in Installed apps (the installers' ARPHELPLINK)")
set(PIXHAUL_COPYRIGHT "Copyright © ${PIXHAUL_PUBLISHER}")
# The resource script's strings double a quotation mark.
string(REPLACE "\"" "\"\"" PIXHAUL_PUBLISHER_RC "${PIXHAUL_PUBLISHER}")
string(REPLACE "\"" "\"\"" PIXHAUL_COPYRIGHT_RC "${PIXHAUL_COPYRIGHT}")
set(PIXHAUL_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PIXHAUL_BUILD_NUMBER}")
set(PIXHAUL_APP_SOURCE_DIR "${PROJECT_SOURCE_DIR}/src/app")
set(PIXHAUL_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
set(PIXHAUL_MANIFEST "${PIXHAUL_GENERATED_DIR}/pix-haul.manifest")
# Made by cmake/windows_icon.cmake in Windows builds.
set(PIXHAUL_WINDOWS_ICON "${PIXHAUL_GENERATED_DIR}/pix-haul.ico")
configure_file(${PIXHAUL_APP_SOURCE_DIR}/version.h.in ${PIXHAUL_GENERATED_DIR}/app/version.h @ONLY)
configure_file(${PIXHAUL_APP_SOURCE_DIR}/pix-haul.manifest.in ${PIXHAUL_MANIFEST} @ONLY)
configure_file(${PIXHAUL_APP_SOURCE_DIR}/pix-haul.rc.in ${PIXHAUL_GENERATED_DIR}/pix-haul.rc @ONLY)
