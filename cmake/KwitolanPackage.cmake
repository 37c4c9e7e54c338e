# Installation layout and the Debian package (scripts/package.sh builds it):
#   /usr/bin/kwitolan                               the program
#   /usr/share/kwitolan/wydruki/rachunki/*.kwr      built-in templates, copied into a
#                                                   user's data folder when missing there
#   /usr/share/applications/kwitolan.desktop        menu entry
#   /usr/share/icons/hicolor/scalable/apps/kwitolan.svg
#   /usr/share/doc/kwitolan/                         README and the template and update docs
# The user's data never lives here: it stays in the per-user data folder.
include(GNUInstallDirs)

install(TARGETS kwitolan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/templates/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kwitolan/wydruki/rachunki
  FILES_MATCHING PATTERN "*.kwr")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kwitolan.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kwitolan.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kwitolan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kwitolan")
set(CPACK_PACKAGE_CONTACT "Kwitolan <pomoc@kwitolan.pl>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Rachunki, paragony i dowody sprzedaży dla sprzedawcy niebędącego płatnikiem VAT")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION office)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# The libraries the program links are found by dpkg-shlibdeps; declared here are those it
# loads at run time: the SQL drivers, the window system plugins, OpenSSL for the update
# server's HTTPS, the fonts of the printouts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Noto fonts stand in for characters DejaVu Sans lacks (mathematical letters, emoji).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, \
libssl3, fonts-dejavu-core, fonts-noto-core, fonts-noto-mono, fonts-noto-color-emoji")
include(CPack)
