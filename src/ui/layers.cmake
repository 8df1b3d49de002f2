# The window's layers, bottom to top, and the check that keeps them: a folder includes only
# its own headers, the engine's (worker/) and those of folders ranked below it. Run it as
#   cmake -DSOURCE_DIR=<repository>/src -P layers.cmake
# (CTest does, as ui_layers); it lists every include that breaks the order and fails.
#
# toolkit (knows no screen)   screen (the bands, the flows, the app record)  program
#   theme     0                 drive form activity            10           app 30
#   layouts   1                 summary header                 11
#   widgets   2                 footer                         12
#   hover     3                 run (a flow: uses the bands)   13
#   brands    3                 close (a flow: uses the run's  15
#                               control)
#                               check (a flow: reads the       16
#                               other two)
#                               ui/app (composition root)      20
set(_rank_theme 0)
set(_rank_layouts 1)
set(_rank_widgets 2)
set(_rank_hover 3)
set(_rank_brands 3)
set(_rank_drive 10)
set(_rank_form 10)
set(_rank_activity 10)
set(_rank_summary 11)
set(_rank_header 11)
set(_rank_footer 12)
set(_rank_run 13)
set(_rank_preview 14)
set(_rank_close 15)
set(_rank_check 16)
set(_rank_app 20)
set(_rank_program 30)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers.cmake: pass -DSOURCE_DIR=<repository>/src")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/layer_order.cmake)

# A file's folder is ui/<folder>/..., or "program" for src/app.
file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
layer_order_breaks(_broken SOURCE_DIR ${SOURCE_DIR} INCLUDES "^#include \"ui/" FILES ${_files}
  FOLDERS "^ui/([^/]+)/" "\\1" "^app/" program)
if(_broken)
  message(FATAL_ERROR "Includes against the layer order:${_broken}")
endif()
list(LENGTH _files _count)
message(STATUS "layers: ${_count} files keep the order")
