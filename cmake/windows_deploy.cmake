# The Windows install: the program and, next to it, the Qt libraries and plugins it loads,
# so that the installed folder runs where Qt is not installed; with MSVC also the compiler's
# runtime libraries. Nothing else is installed on Windows.
#
# Qt's own deployment script does the work where the Qt version has it (6.3 and later);
# older versions run windeployqt on the installed program instead. Read in every Windows
# build; a build without the window has no program and deploys nothing.

function(pixhaul_deploy_qt_runtime target)
  if(COMMAND qt_generate_deploy_app_script)
    # Qt 6.5 renamed the argument that receives the script's path.
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
      set(_script_arg OUTPUT_SCRIPT)
    else()
      set(_script_arg FILENAME_VARIABLE)
    endif()
    qt_generate_deploy_app_script(TARGET ${target} ${_script_arg} _deploy_script
      NO_UNSUPPORTED_PLATFORM_ERROR)
    install(SCRIPT ${_deploy_script})
    set(_how "Qt's deployment script")
  else()
    find_program(PIXHAUL_WINDEPLOYQT windeployqt
      HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
    # The installed program's path is only known at install time (the prefix may change).
    install(CODE "
      set(_exe \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
      execute_process(COMMAND \"${PIXHAUL_WINDEPLOYQT}\" --no-translations
        --$<IF:$<CONFIG:Debug>,debug,release> \"\${_exe}\"
        RESULT_VARIABLE _rc)
      if(NOT _rc EQUAL 0)
        message(FATAL_ERROR \"windeployqt failed on \${_exe}\")
      endif()")
    set(_how "windeployqt")
  endif()
  set(PIXHAUL_WINDOWS_DEPLOY "${_how}" PARENT_SCOPE)
endfunction()

if(TARGET pix-haul)
  # Qt's variables and deployment support live in the scope that found it: find it here too.
  find_package(Qt6 REQUIRED COMPONENTS Core)
  pixhaul_deploy_qt_runtime(pix-haul)
  if(MSVC)
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(InstallRequiredSystemLibraries)
  endif()
  message(STATUS "Windows install: the program and its Qt runtime, deployed by ${PIXHAUL_WINDOWS_DEPLOY}")
else()
  message(STATUS "Windows install: no program in this build (PIXHAUL_BUILD_UI is OFF)")
endif()
