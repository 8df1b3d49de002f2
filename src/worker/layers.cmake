# The engine's folders, bottom to top, its public surface, and the check that keeps both:
#   - a folder of the engine includes only its own headers and those of folders below it;
#   - the window (src/ui, src/app, tools) includes only the public headers listed here;
#   - a public header includes only public headers, so what the window reaches through one
#     is on the list too.
# Run it as
#   cmake -DSOURCE_DIR=<repository>/src -P worker/layers.cmake
# (CTest does, as worker_layers); it lists every include that breaks a rule and fails.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/layer_order.cmake)

# The folders, bottom to top, each with what it is for; ARCHITECTURE.md section 1 lists the
# same folders (checked below).
layer(base 0 base "the vocabulary that crosses to the window, errors and their wording, channels, text and names, paths, threads")
layer(filespace 1 filespace "reading and writing files: folder readers, the mount rule, open folders, the open-file limit")
layer(planning 2 planning "listings, selecting images, safe names, the name record, the plan, the probes")
layer(copying 3 copying "the run, its transfers and outlet, the chunk pump, copying one file, the read-only preview")

# What the window may include: the records that cross to the screen and the calls it makes,
# and what those bring with them.
set(_public
  worker/base/bytes.h
  worker/base/catalog.h
  worker/base/channel.h
  worker/base/destination.h
  worker/base/error.h
  worker/base/file_stamp.h
  worker/base/mutex.h
  worker/base/paths.h
  worker/base/plural.h
  worker/base/stall_bound.h
  worker/base/text.h
  worker/base/thread.h
  worker/planning/probes.h
  worker/planning/safe_name.h
  worker/planning/shared_walk.h
  worker/copying/run.h
  worker/copying/run_events.h
  worker/copying/run_job.h
  worker/copying/preview.h
)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers.cmake: pass -DSOURCE_DIR=<repository>/src")
endif()

file(GLOB_RECURSE _engine RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/worker/*.h ${SOURCE_DIR}/worker/*.cpp)
# Every include of the engine names its folder: worker/<folder>/...
layer_order_breaks(_broken SOURCE_DIR ${SOURCE_DIR} INCLUDES "^#include \"" FILES ${_engine}
  FOLDERS "^worker/([^/]+)/" "\\1")

set(_window_dirs ui app ../tools)
set(_window "")
foreach(_dir ${_window_dirs})
  file(GLOB_RECURSE _found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${_dir}/*.h ${SOURCE_DIR}/${_dir}/*.cpp)
  list(APPEND _window ${_found})
endforeach()
foreach(_file ${_window})
  file(STRINGS ${SOURCE_DIR}/${_file} _includes REGEX "^#include \"worker/")
  foreach(_line ${_includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _target "${_line}")
    if(NOT _target IN_LIST _public)
      string(APPEND _broken "\n  ${_file} includes ${_target}: not a public engine header")
    endif()
  endforeach()
endforeach()

foreach(_header ${_public})
  file(STRINGS ${SOURCE_DIR}/${_header} _includes REGEX "^#include \"worker/")
  foreach(_line ${_includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _target "${_line}")
    if(NOT _target IN_LIST _public)
      string(APPEND _broken
        "\n  ${_header} includes ${_target}: public, so the window reaches an internal header")
    endif()
  endforeach()
endforeach()

layer_doc_breaks(_doc_broken ${SOURCE_DIR}/../ARCHITECTURE.md)
string(APPEND _broken "${_doc_broken}")
if(_broken)
  message(FATAL_ERROR "Includes against the engine's order or surface, or a table of layers out of date:${_broken}")
endif()
list(LENGTH _engine _count_engine)
list(LENGTH _window _count_window)
message(STATUS "engine layers: ${_count_engine} engine files keep the order, "
               "${_count_window} window files use only the public surface")
