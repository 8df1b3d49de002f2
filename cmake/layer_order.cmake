# The include rule both layer checks keep (src/ui/layers.cmake, src/worker/layers.cmake): a
# file includes the headers of its own folder and of folders ranked below it, nothing else.
#
#   layer_order_breaks(<out> SOURCE_DIR <dir> INCLUDES <regex> FILES <files...>
#                      FOLDERS <regex> <folder> [<regex> <folder>...])
#
# The caller sets the ranks as variables _rank_<folder>. FILES are relative to SOURCE_DIR;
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
