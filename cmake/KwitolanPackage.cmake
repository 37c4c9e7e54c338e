# Installation layout and the Debian package (scripts/package.sh builds it):
#   /usr/bin/kwitolan                               the program
#   /usr/share/kwitolan/wydruki/rachunki/*.kwr      built-in templates, copied into a
#                                                   user's data folder when missing there
#   /usr/share/applications/kwitolan.desktop        menu entry
#   /usr/share/icons/hicolor/scalable/apps/kwitolan.svg
#   /usr/share/kwitolan/podrecznik/                 the user's guide (HTML and pictures), which
#                                                   the program's help viewer opens
#   /usr/share/doc/kwitolan/                         README, the template and update docs,
#                                                   copyright (machine-readable) and changelog
#   /usr/share/man/man1/kwitolan.1.gz               the manual page (Polish)
# The user's data never lives here: it stays in the per-user data folder.
include(GNUInstallDirs)
set(KW_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kwitolan)

# The changelog and the manual page carry the version and are compressed as Debian
# wants them (gzip -9n: best compression, no name or time stamp in the header).
set(KW_VERSION ${PROJECT_VERSION})
foreach(file changelog kwitolan.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${file}
    ${PROJECT_BINARY_DIR}/packaging/${file} @ONLY)
  execute_process(COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/packaging/${file}
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/${file}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()

install(TARGETS kwitolan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/templates/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kwitolan/wydruki/rachunki
  FILES_MATCHING PATTERN "*.kwr")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kwitolan.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kwitolan.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${KW_DOC_DIR}
  PATTERN podrecznik EXCLUDE)
install(DIRECTORY ${KW_GUIDE_HTML_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kwitolan/podrecznik)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
  ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${KW_DOC_DIR})
install(FILES ${PROJECT_BINARY_DIR}/packaging/kwitolan.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kwitolan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kwitolan")
set(CPACK_PACKAGE_CONTACT "Kwitolan <pomoc@kwitolan.pl>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Rachunki, paragony i dowody sprzedaży dla sprzedawcy niebędącego płatnikiem VAT")
# The extended description; CPack puts the summary line above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kwitolan wystawia i przechowuje dokumenty sprzedaży polskiego sprzedawcy,
który nie jest płatnikiem VAT: rachunki, rachunki pro forma, paragony
fiskalne, dowody sprzedaży i rachunki korygujące. Prowadzi kartoteki
klientów oraz towarów i usług, słowniki i numerację dokumentów, drukuje
i eksportuje dokumenty do PDF, HTML i JPEG, a paragony wysyła do drukarki
fiskalnej przez port szeregowy. Klientów i towary importuje z plików XLS,
XLSX i CSV.

Jedno stanowisko pracuje na pliku bazy SQLite; kilka stanowisk korzysta
ze wspólnej bazy na serwerze PostgreSQL.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kwitolan.pl/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# The libraries the program links are found by dpkg-shlibdeps; declared here are those it
# loads at run time: the SQL drivers, the window system plugins, OpenSSL for the update
# server's HTTPS, the fonts of the printouts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Noto fonts stand in for characters DejaVu Sans lacks (mathematical letters, emoji).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, \
libssl3, fonts-dejavu-core, fonts-noto-core, fonts-noto-mono, fonts-noto-color-emoji")
include(CPack)
