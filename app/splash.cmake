# Start-up, the splash window and the desktop integration (icon, desktop entry, install rules).
# Read from app/CMakeLists.txt, so relative paths are under app/.

set(KT70_ICON_SIZES 16 32 48 64 128 256)

add_library(kt70_splash STATIC
  AppInfo.h
  Module1.h Module1.cpp
  frmSplash.h frmSplash.cpp
  ModOpenFile.h ModOpenFile.cpp
)
target_include_directories(kt70_splash PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kt70_splash PUBLIC kt70_panels kt70_serial Qt6::Gui Qt6::Widgets)

set(_kt70_icon_files)
foreach(size IN LISTS KT70_ICON_SIZES)
  list(APPEND _kt70_icon_files resources/icons/hicolor/${size}x${size}/apps/kt70tool.png)
endforeach()

# Compiled into the library; Qt links the resource objects into whatever links kt70_splash.
qt_add_resources(kt70_splash kt70_splash_images
  PREFIX /kt70
  BASE resources
  FILES resources/splash.jpg ${_kt70_icon_files}
)

install(FILES kt70tool.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS KT70_ICON_SIZES)
  install(FILES resources/icons/hicolor/${size}x${size}/apps/kt70tool.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The executable itself (target kt70tool) is installed where app/CMakeLists.txt defines it; the
# install test checks that it lands in the binary directory beside these files.
