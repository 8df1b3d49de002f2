# The Windows resources of the program (icon, version record, manifest), compiled in every
# Windows build, with or without the window, so that a broken resource script fails it.
# A test program links them to read them back the way Windows does.
add_library(pixhaul_winres OBJECT ${PIXHAUL_GENERATED_DIR}/pix-haul.rc)
pixhaul_uses_windows_icon(pixhaul_winres ${PIXHAUL_GENERATED_DIR}/pix-haul.rc)
if(TARGET worker_windows_resources_test)
  # The publisher and build number the version record must name: the build's, whatever
  # they are set to.
  string(REPLACE "\\" "\\\\" _publisher "${PIXHAUL_PUBLISHER}")
  string(REPLACE "\"" "\\\"" _publisher "${_publisher}")
  target_compile_definitions(worker_windows_resources_test PRIVATE
    "PIXHAUL_PUBLISHER=L\"${_publisher}\"" PIXHAUL_BUILD_NUMBER=${PIXHAUL_BUILD_NUMBER})
  target_sources(worker_windows_resources_test PRIVATE $<TARGET_OBJECTS:pixhaul_winres>)
  target_link_libraries(worker_windows_resources_test PRIVATE version)
endif()
