# The installable package: the program with its help files in /opt/quellon
# (the help menu opens them beside the program), a launcher on the PATH, a
# desktop entry and an icon. Installed so, the program keeps each user's
# config.ini, database and log in that user's own folders (the marker file
# tells it so).
set(QUELLON_INSTALL_DIR opt/quellon)
# The package is made from what scripts/package has just built: installing
# does not build every test and benchmark first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

install(TARGETS quellon quellon-copy-database RUNTIME DESTINATION ${QUELLON_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/help/readme.txt ${PROJECT_SOURCE_DIR}/resources/help/whatisnew.txt
        DESTINATION ${QUELLON_INSTALL_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/help/guide/ DESTINATION ${QUELLON_INSTALL_DIR}/help)
# The report templates beside the program; a user's changed ones go to that
# user's own folder and are found first.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/Qr/ DESTINATION ${QUELLON_INSTALL_DIR}/Qr)
# The contract templates the documents menu opens.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/Files/ DESTINATION ${QUELLON_INSTALL_DIR}/Files)
file(WRITE ${CMAKE_BINARY_DIR}/package/quellon.installed "")
install(FILES ${CMAKE_BINARY_DIR}/package/quellon.installed DESTINATION ${QUELLON_INSTALL_DIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/resources/package/quellon-launcher.sh DESTINATION usr/bin RENAME quellon)
# The copying tool needs no launcher: a link on the PATH to it is enough.
file(CREATE_LINK /${QUELLON_INSTALL_DIR}/quellon-copy-database ${CMAKE_BINARY_DIR}/package/quellon-copy-database SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/package/quellon-copy-database DESTINATION usr/bin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/quellon.desktop DESTINATION usr/share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/quellon.svg DESTINATION usr/share/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quellon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quellon")
set(CPACK_PACKAGE_CONTACT "Quellon <support@quellon.example.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quellon real-estate agency office program (houses, clients, follow-ups, deals)")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# The Qt, spreadsheet and database client libraries the program loads, its SQL drivers and
# platform plugins, a font with the Chinese characters of every window and the
# TrueType fonts reports print with (their PDFs' text extracts exactly).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6sql6 (>= 6.4), libqt6printsupport6 (>= 6.4), libxlsxwriter4, libfreexl1, libminizip1, libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n, libsqlite3-0, libpq5, fonts-noto-cjk, fonts-arphic-uming, fonts-wqy-zenhei, fonts-liberation2")
include(CPack)
