# The portable Windows build to hand out (cross builds with the window only):
#   pix-haul-<version>-windows-x64.zip          the single static pix-haul.exe, stripped
#                                               and signed (when the build is given a
#                                               certificate: cmake/sign_windows_file.cmake),
#                                               a short README and the third-party notices
#   pix-haul-<version>-windows-x64-objects.zip  what the LGPL asks for a statically linked
#                                               Qt: the program's object files and static
#                                               libraries, so it can be relinked with another
#                                               Qt; and the order in which they are linked
# Built by the target pixhaul_windows_zip (scripts/package and scripts/test build it); the
# installer (cmake/windows_msi.cmake) is made from the same signed program and notices.
if(NOT TARGET pix-haul OR NOT CMAKE_CROSSCOMPILING)
  return()
endif()

set(_name pix-haul-${PROJECT_VERSION}-windows-x64)
set(_stage ${PROJECT_BINARY_DIR}/zip/${_name})
set(_objects ${PROJECT_BINARY_DIR}/zip/${_name}-objects)
set(PIXHAUL_QT_VERSION ${Qt6_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows-README.txt.in ${_stage}/README.txt
  @ONLY NEWLINE_STYLE CRLF)
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)
pixhaul_write_notices(windows ${_stage})
file(GENERATE OUTPUT ${_objects}/LINKING.txt CONTENT
"Relinking pix-haul.exe with another Qt ${Qt6_VERSION} built statically for x86_64-w64-mingw32
(link order: the program's objects, then the window, then the engine, then Qt):

  x86_64-w64-mingw32-g++-posix -static -mwindows -o pix-haul.exe program/*.obj program/*.res
    lib/libpixhaul_screen.a lib/libpixhaul_toolkit.a lib/libpixhaul_worker.a
    <Qt's libraries and the plugins Qt6::Widgets names in Qt's CMake packages>

program/ holds main.cpp, metadata.cpp, the compiled Windows resources (icon, version record,
manifest) and the program's Qt resources; lib/ holds the window and the copy engine. The
source of this version builds the same files with `cmake --preset windows-cross`.
")
# Qt compiles the program's own resources (its icon) into object libraries of their own.
set(_resource_objects "")
foreach(_n RANGE 1 4)
  if(TARGET pix-haul_resources_${_n})
    list(APPEND _resource_objects $<TARGET_OBJECTS:pix-haul_resources_${_n}>)
  endif()
endforeach()

find_program(PIXHAUL_MINGW_STRIP x86_64-w64-mingw32-strip REQUIRED)
find_program(PIXHAUL_OSSLSIGNCODE osslsigncode)
# `cmake -DFILE=<file> ${PIXHAUL_SIGN_ARGS}` signs the file when the build's environment
# names a certificate.
set(PIXHAUL_SIGN_ARGS -DOSSLSIGNCODE=${PIXHAUL_OSSLSIGNCODE} -DDESCRIPTION=pix-haul
  -P ${CMAKE_CURRENT_LIST_DIR}/sign_windows_file.cmake)
set(PIXHAUL_WINDOWS_STAGE ${_stage})
add_custom_target(pixhaul_windows_zip
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_stage}/pix-haul.exe
  COMMAND ${PIXHAUL_MINGW_STRIP} -o ${_stage}/pix-haul.exe $<TARGET_FILE:pix-haul>
  COMMAND ${CMAKE_COMMAND} -DFILE=${_stage}/pix-haul.exe ${PIXHAUL_SIGN_ARGS}
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${PROJECT_BINARY_DIR}/${_name}.zip --format=zip ${_name}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_objects}/program ${_objects}/lib
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_objects}/program ${_objects}/lib
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_OBJECTS:pix-haul> ${_resource_objects}
          ${_objects}/program
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pixhaul_screen> $<TARGET_FILE:pixhaul_toolkit>
          $<TARGET_FILE:pixhaul_worker> ${_objects}/lib
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${PROJECT_BINARY_DIR}/${_name}-objects.zip --format=zip
          ${_name}-objects
  DEPENDS pix-haul
  COMMENT "Zipping ${_name}.zip and its object files"
  COMMAND_EXPAND_LISTS VERBATIM)
