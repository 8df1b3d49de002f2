# The include rule both layer checks keep (src/ui/layers.cmake, src/worker/layers.cmake): a
# file includes the headers of its own folder and of folders ranked below it, nothing else.
#
#   layer_order_breaks(<out> SOURCE_DIR <dir> INCLUDES <regex> FILES <files...>
#                      FOLDERS <regex> <folder> [<regex> <folder>...])
#
# The caller names its folders with layer() (which sets _rank_<folder>). FILES are relative to SOURCE_DIR;
# INCLUDES picks the include lines to check; FOLDERS maps a path onto its folder: the first
# regular expression it matches gives the folder, which may name the expression's first group
# (\\1). <out> gets one line per broken include (empty when all keep the order).

function(_layer_folder path out)
  set(pairs ${ARGN})
  set(result "")
  while(pairs)
    list(POP_FRONT pairs regex folder)
    if(path MATCHES "${regex}")
      string(REGEX REPLACE "${regex}.*" "${folder}" result "${path}")
      break()
    endif()
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(layer_order_breaks out)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SOURCE_DIR;INCLUDES" "FILES;FOLDERS")
  set(broken "")
  foreach(file IN LISTS ARG_FILES)
    _layer_folder("${file}" from ${ARG_FOLDERS})
    if(NOT DEFINED _rank_${from})
      string(APPEND broken "\n  ${file}: not in any layer")
      continue()
    endif()
    file(STRINGS ${ARG_SOURCE_DIR}/${file} includes REGEX "${ARG_INCLUDES}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${line}")
      _layer_folder("${target}" to ${ARG_FOLDERS})
      if(to STREQUAL from)
        continue()
      elseif(NOT DEFINED _rank_${to})
        string(APPEND broken "\n  ${file} includes ${target}: not in any layer")
      elseif(NOT _rank_${to} LESS _rank_${from})
        string(APPEND broken "\n  ${file} (${from}) includes ${target} (${to})")
      endif()
    endforeach()
  endforeach()
  set(${out} "${broken}" PARENT_SCOPE)
endfunction()

# One folder of a layer check: its rank and its one-line purpose, kept here once; the
# folder's name as ARCHITECTURE.md shows it in its table of layers (`shown`, usually the
# folder itself). Collects the folders in _layer_folders for layer_doc_breaks.
function(layer folder rank shown purpose)
  set(_rank_${folder} ${rank} PARENT_SCOPE)
  set(_shown_${folder} "${shown}" PARENT_SCOPE)
  set(_purpose_${folder} "${purpose}" PARENT_SCOPE)
  set(folders ${_layer_folders})
  list(APPEND folders ${folder})
  set(_layer_folders ${folders} PARENT_SCOPE)
endfunction()

# Whether the table of ARCHITECTURE.md's section 1 that holds the first of _layer_folders
# lists exactly those folders, with their ranks, in that order ("| rank | name | ..."); the
# purposes stay in the layer file alone. <out> gets one line per difference.
function(layer_doc_breaks out doc)
  file(READ ${doc} text)
  string(REPLACE ";" "," text "${text}")
  string(REGEX MATCH "\n## 1[.][^\n]*\n(.*)" section "${text}")
  string(REGEX REPLACE "\n## 2[.].*" "" section "${section}")
  string(REPLACE "\n" ";" lines "${section}")
  list(GET _layer_folders 0 first)
  set(rows "")
  set(found FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\| *([0-9]+) *\\| *([^|]*[^| ]) *\\|")
      list(APPEND rows "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_2 STREQUAL _shown_${first})
        set(found TRUE)
      endif()
    elseif(found)
      break()
    else()
      set(rows "")
    endif()
  endforeach()
  set(wanted "")
  foreach(folder IN LISTS _layer_folders)
    list(APPEND wanted "${_rank_${folder}} ${_shown_${folder}}")
  endforeach()
  set(broken "")
  if(NOT rows STREQUAL wanted)
    string(REPLACE ";" ", " rows "${rows}")
    string(REPLACE ";" ", " wanted "${wanted}")
    set(broken "\n  ARCHITECTURE.md lists ${rows}\n  the layer file ranks ${wanted}")
  endif()
  set(${out} "${broken}" PARENT_SCOPE)
endfunction()
