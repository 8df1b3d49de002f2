# The window's layers, bottom to top, and the check that keeps them: a folder includes only
# its own headers, the engine's (worker/) and those of folders ranked below it. Run it as
#   cmake -DSOURCE_DIR=<repository>/src -P layers.cmake
# (CTest does, as ui_layers); it lists every include that breaks the order and fails.
#
# The folders, bottom to top: rank, the name ARCHITECTURE.md's table of layers shows, and
# what each is for. Toolkit (ranks 0-3) knows no screen; screen (10-20): the bands, the
# flows (13-16, each may use the bands and everything below) and the app record; program:
# src/app. ARCHITECTURE.md section 1 lists the same folders (checked below).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/layer_order.cmake)
layer(theme 0 theme "toolkit: colours, fonts, sizes, style sheets, icons, the system's light/dark setting")
layer(layouts 1 layouts "toolkit: the layouts as pure geometry and their Qt layouts")
layer(widgets 2 widgets "toolkit: themed widgets, builders, the UI-thread seam, accessibility and focus helpers")
layer(hover 3 hover "toolkit: the hover layer and its tips")
layer(brands 3 brands "toolkit: the grouped brand picker and where its pop-up opens")
layer(drive 10 drive "screen: the check's building blocks: bounded probes, a year's scan, drive status, availability cache")
layer(form 10 form "screen: the selection form, its readers and its state")
layer(activity 10 activity "screen: the activity panel, the run log, progress text and the files in flight")
layer(summary 11 summary "screen: the summary sentence")
layer(header 11 header "screen: the status pill and Refresh")
layer(state 11 state "screen: the window's one state, what the form and the footer show in it, whether a run may start")
layer(footer 12 footer "screen: the summary, the destination line and the start/stop button")
layer(run 13 run "a flow: starting, following and ending a run; the run control, its words, the taskbar progress")
layer(preview 14 preview "a flow: what a press of the start button would copy, counted in the background")
layer(close 15 close "a flow: the close request, its confirmation and stop-and-quit")
layer(check 16 check "a flow: filespace checks, the drive state, the year's availability, the summary")
layer(app 20 app "screen: the app record that composes the bands and wires the flows; its services")
layer(program 30 src/app "program: the entry and its resources; one window per user session")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers.cmake: pass -DSOURCE_DIR=<repository>/src")
endif()
# A file's folder is ui/<folder>/..., or "program" for src/app.
file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
layer_order_breaks(_broken SOURCE_DIR ${SOURCE_DIR} INCLUDES "^#include \"ui/" FILES ${_files}
  FOLDERS "^ui/([^/]+)/" "\\1" "^app/" program)
layer_doc_breaks(_doc_broken ${SOURCE_DIR}/../ARCHITECTURE.md)
string(APPEND _broken "${_doc_broken}")
if(_broken)
  message(FATAL_ERROR "Includes against the layer order, or a table of layers out of date:${_broken}")
endif()
list(LENGTH _files _count)
message(STATUS "layers: ${_count} files keep the order")
