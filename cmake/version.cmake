# The program's version, written once in project(VERSION) and the build number here, and
# handed to everything that shows it: the application metadata, the Windows version record
# and the manifest. The publisher is the one build setting behind every "made by" the
# Windows build shows: the version record's company and copyright, the installer's
# manufacturer (the installed-apps list) and the packages' vendor.
set(PIXHAUL_BUILD_NUMBER 1)
set(PIXHAUL_PUBLISHER "Artvault" CACHE STRING
  "Who publishes pix-haul: the company and copyright of the Windows version record and installer")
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
