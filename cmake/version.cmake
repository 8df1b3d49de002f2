# The program's version, written once in project(VERSION) and the build number here, and
# handed to everything that shows it: the application metadata, the Windows version record
# and the manifest.
set(PIXHAUL_BUILD_NUMBER 1)
set(PIXHAUL_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PIXHAUL_BUILD_NUMBER}")
set(PIXHAUL_APP_SOURCE_DIR "${PROJECT_SOURCE_DIR}/src/app")
set(PIXHAUL_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
set(PIXHAUL_MANIFEST "${PIXHAUL_GENERATED_DIR}/pix-haul.manifest")
configure_file(${PIXHAUL_APP_SOURCE_DIR}/version.h.in ${PIXHAUL_GENERATED_DIR}/app/version.h @ONLY)
configure_file(${PIXHAUL_APP_SOURCE_DIR}/pix-haul.manifest.in ${PIXHAUL_MANIFEST} @ONLY)
configure_file(${PIXHAUL_APP_SOURCE_DIR}/pix-haul.rc.in ${PIXHAUL_GENERATED_DIR}/pix-haul.rc @ONLY)
