# Start-up, the splash window and the desktop integration. Read from tests/app/CMakeLists.txt.

kt70_add_test(splash_tests GUI
  SOURCES SplashTest.cpp
  LIBS kt70_splash kt70_qtclock kt70_testsupport
)

# `cmake --install` into a scratch prefix, then a look at what landed where. The table of files
# is written at generate time so that it can name the executables as the platform spells them.
set(_kt70_install_rows
  "desktop|${CMAKE_INSTALL_DATADIR}/applications/kt70tool.desktop")
foreach(size IN ITEMS 16 32 48 64 128 256)
  list(APPEND _kt70_install_rows
    "png${size}|${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps/kt70tool.png")
endforeach()
foreach(exe IN ITEMS kt70tool kt70sim kt70ctl)
  if(TARGET ${exe})
    list(APPEND _kt70_install_rows "exe|${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${exe}>")
    list(APPEND _kt70_install_rows "gz|${CMAKE_INSTALL_MANDIR}/man1/${exe}.1.gz")
  endif()
endforeach()
list(APPEND _kt70_install_rows
  "file|${CMAKE_INSTALL_DATADIR}/doc/kt70tool/copyright"
  "gz|${CMAKE_INSTALL_DATADIR}/doc/kt70tool/changelog.gz"
  "file|${CMAKE_INSTALL_DATADIR}/doc/kt70tool/examples/99-kt70tool.rules")
list(JOIN _kt70_install_rows "\"\n  \"" _kt70_install_rows_text)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/InstallTestFiles.cmake CONTENT
"# What `cmake --install` must lay out: kind|path under the prefix.
set(KT70_INSTALLED
  \"${_kt70_install_rows_text}\")
set(KT70_DESKTOP_EXEC \"$<$<TARGET_EXISTS:kt70tool>:$<TARGET_FILE_BASE_NAME:kt70tool>>\")
")

add_test(NAME splash_install_layout
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${CMAKE_BINARY_DIR}
    -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-layout
    -DFILES=${CMAKE_CURRENT_BINARY_DIR}/InstallTestFiles.cmake
    -P ${CMAKE_CURRENT_SOURCE_DIR}/InstallTest.cmake
)

# The checker itself must notice a misplaced icon: the same install with two icons swapped.
add_test(NAME splash_install_layout_rejects_swapped_icons
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${CMAKE_BINARY_DIR}
    -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-swapped
    -DFILES=${CMAKE_CURRENT_BINARY_DIR}/InstallTestFiles.cmake
    -DSWAP_ICONS=48,64
    -P ${CMAKE_CURRENT_SOURCE_DIR}/InstallTest.cmake
)
set_tests_properties(splash_install_layout_rejects_swapped_icons PROPERTIES
  PASS_REGULAR_EXPRESSION "48x48/apps/kt70tool.png is 64x64"
)

# Not a test: renders the splash to a PNG for a look at the layout.
add_executable(kt70_splash_snapshot SplashSnapshot.cpp)
target_link_libraries(kt70_splash_snapshot PRIVATE kt70_splash kt70_testsupport)
