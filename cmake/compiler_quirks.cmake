# Known compiler bugs, handled once for the whole project.

# GCC 12 at -O2/-O3 warns falsely that std::string's operations, inlined, may overlap their
# own buffer (-Wrestrict; GCC bug 105329, fixed in GCC 13). With warnings as errors that
# fails Release builds wherever a string is built from a literal, so GCC 12 builds go
# without that one warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
