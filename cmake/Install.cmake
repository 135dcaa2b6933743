# Installation in the usual layout under any prefix (bin/, share/dittley/, the desktop entry, the
# hicolor icons, AppStream metadata, the manual page). The Debian package (debian/) installs
# through these rules and adds the copyright file and its changelog itself.
include(GNUInstallDirs)

# One application id names the desktop entry, the icons and the metadata.
set(DITTLEY_APP_ID org.dittley.dittley)
set(DITTLEY_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(DITTLEY_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(DITTLEY_ICON_SIZES 16 32 48 64 128 256)

# The program looks for its help in the data folder as seen from its own folder.
file(RELATIVE_PATH DITTLEY_HELP_DATA_DIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/dittley)
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/shell/help/help_file.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/src
  PROPERTIES COMPILE_DEFINITIONS "DITTLEY_HELP_DATA_DIR=\"${DITTLEY_HELP_DATA_DIR}\"")
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/shell/application.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/src
  PROPERTIES COMPILE_DEFINITIONS "DITTLEY_APP_ID=\"${DITTLEY_APP_ID}\"")

install(TARGETS dittley RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/shell/help/Dittleyhelp.html DESTINATION ${CMAKE_INSTALL_DATADIR}/dittley)

install(FILES ${DITTLEY_PACKAGING_DIR}/${DITTLEY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DITTLEY_PACKAGING_DIR}/icons/${DITTLEY_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS DITTLEY_ICON_SIZES)
  install(FILES ${DITTLEY_PACKAGING_DIR}/icons/${size}/${DITTLEY_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

configure_file(${DITTLEY_PACKAGING_DIR}/${DITTLEY_APP_ID}.metainfo.xml
               ${DITTLEY_PACKAGING_OUT}/${DITTLEY_APP_ID}.metainfo.xml @ONLY)
install(FILES ${DITTLEY_PACKAGING_OUT}/${DITTLEY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page goes uncompressed: the Debian package's build compresses it (dh_compress).
configure_file(${DITTLEY_PACKAGING_DIR}/dittley.1 ${DITTLEY_PACKAGING_OUT}/dittley.1 @ONLY)
install(FILES ${DITTLEY_PACKAGING_OUT}/dittley.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
