# Installation and the Debian package that scripts/package builds: /usr/bin/vantolu, the
# images in /usr/share/vantolu/image (where the installed program looks for them), the menu
# entry, the icon, the manual page made from --help, the copyright file and the changelog.
# Library dependencies are found by dpkg-shlibdeps; only data the program opens by name is
# listed by hand.
include(GNUInstallDirs)

install(TARGETS vantolu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/image/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantolu/image)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/vantolu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME vantolu.png)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/res/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantolu)

# Made only for the package (help2man, gzip), so an ordinary build needs neither.
set(VANTOLU_MANPAGE ${CMAKE_BINARY_DIR}/package/vantolu.1.gz)
set(VANTOLU_CHANGELOG ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_command(
  OUTPUT ${VANTOLU_MANPAGE} ${VANTOLU_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
  COMMAND help2man --no-info --section=1 --source=Vantolu
          "--name=live height-measurement display with a depth sensor"
          --output=${CMAKE_BINARY_DIR}/package/vantolu.1 $<TARGET_FILE:vantolu>
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/package/vantolu.1
  COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/res/debian/changelog > ${VANTOLU_CHANGELOG}
  DEPENDS vantolu ${CMAKE_CURRENT_SOURCE_DIR}/res/debian/changelog
  VERBATIM)
add_custom_target(vantolu_package_files DEPENDS ${VANTOLU_MANPAGE} ${VANTOLU_CHANGELOG})
install(FILES ${VANTOLU_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
install(FILES ${VANTOLU_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantolu OPTIONAL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantolu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantolu developers <vantolu@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live height-measurement display with a depth sensor")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the colour picture of a first-generation structured-light depth
sensor (Kinect for Xbox 360 or for Windows, through libfreenect) and, above
the face of each of up to two people, their height in whole centimetres.
vantolu --calibrate measures the sensor's installation height from the floor.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened by name, not linked: the face landmark model, the Japanese dialog font, Mesa's
# software renderer.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libdlib-data, fonts-ipafont-gothic, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
