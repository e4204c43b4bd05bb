# Where `cmake --install` puts the program for the desktop to find, and the
# Debian package CPack makes from the same rules (`cpack -G DEB` in the build folder).
include(GNUInstallDirs)
set(QUILLPAD_APP_ID com.vexmora.quillpad)

install(TARGETS quillpad RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QUILLPAD_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size 32 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/icons/quillpad-${size}.png
          DESTINATION ${hicolor}/${size}x${size}/apps RENAME ${QUILLPAD_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/icons/quillpad.svg
        DESTINATION ${hicolor}/scalable/apps RENAME ${QUILLPAD_APP_ID}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillpad)
set(CPACK_PACKAGE_VENDOR "Vexmora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tacklo Quillpad: sticky notes on the desktop")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tacklo Quillpad developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The dependencies are the shared libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The reminder chime plays through GStreamer inside the web view.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
include(CPack)
