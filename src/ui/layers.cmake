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
set(_rank_close 15)
set(_rank_check 16)
set(_rank_app 20)
set(_rank_program 30)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers.cmake: pass -DSOURCE_DIR=<repository>/src")
endif()

# The folder a file belongs to: ui/<folder>/..., or "program" for src/app.
function(_folder_of relative out)
  if(relative MATCHES "^ui/([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(relative MATCHES "^app/")
    set(${out} program PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
set(_broken "")
foreach(_file ${_files})
  _folder_of(${_file} _from)
  if(NOT DEFINED _rank_${_from})
    string(APPEND _broken "\n  ${_file}: not in any layer")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${_file} _includes REGEX "^#include \"ui/")
  foreach(_line ${_includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _target "${_line}")
    _folder_of(${_target} _to)
    if(_to STREQUAL _from)
      continue()
    endif()
    if(NOT DEFINED _rank_${_to})
      string(APPEND _broken "\n  ${_file} includes ${_target}: not in any layer")
    elseif(NOT _rank_${_to} LESS _rank_${_from})
      string(APPEND _broken "\n  ${_file} (${_from}) includes ${_target} (${_to})")
    endif()
  endforeach()
endforeach()
if(_broken)
  message(FATAL_ERROR "Includes against the layer order:${_broken}")
endif()
list(LENGTH _files _count)
message(STATUS "layers: ${_count} files keep the order")
