# Test programs whose work runs on several threads carry the CTest label `threads`; the
# target `threaded_tests` builds them. The ThreadSanitizer stage builds that target and runs
# that label.
#
# The label is set after GoogleTest's discovery (through the list of tests it leaves in
# <target>_TESTS), because discovery's own PROPERTIES cannot carry two labels.
add_custom_target(threaded_tests)

# pixhaul_threaded_test(<target> <labels the program's tests already carry>)
function(pixhaul_threaded_test target labels)
  add_dependencies(threaded_tests ${target})
  list(APPEND labels threads)
  set(_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_threads.cmake)
  file(WRITE ${_script}
    "foreach(_test IN LISTS ${target}_TESTS)\n"
    "  set_tests_properties(\"\${_test}\" PROPERTIES LABELS \"${labels}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_script})
endfunction()
