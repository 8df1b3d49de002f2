# What `cmake --install` puts where. On Linux: the program, its desktop entry, its icon
# in the hicolor theme sizes and its notices (share/doc/pix-haul). On Windows: the program with its Qt runtime next to it.
# Builds without the window install nothing.
include(GNUInstallDirs)

# The desktop's names for the program, kept equal to what it registers at start-up: the
# application identifier (also the desktop file name Qt announces) and the application
# name on Linux, which Qt's X11 windows carry as their WM_CLASS class.
set(PIXHAUL_APP_ID "com.artvault.pixhaul")
set(PIXHAUL_WM_CLASS "pix-haul")

if(TARGET pix-haul)
  install(TARGETS pix-haul RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_deploy.cmake)
elseif(TARGET pix-haul)
  include(${CMAKE_CURRENT_LIST_DIR}/linux_desktop.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)
  pixhaul_write_notices(debian ${PROJECT_BINARY_DIR}/notices)
  install(FILES ${PIXHAUL_NOTICE_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
