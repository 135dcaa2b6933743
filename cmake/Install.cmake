# Installation in the usual layout under any prefix (bin/, share/dittley/, the desktop entry, the
# hicolor icons, AppStream metadata, the manual page, the copyright file), and the Debian package
# that CPack makes from exactly these rules.
include(GNUInstallDirs)

# One application id names the desktop entry, the icons and the metadata.
set(DITTLEY_APP_ID org.dittley.dittley)
set(DITTLEY_MAINTAINER "The Dittley developers <maintainers@dittley.org>")
set(DITTLEY_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(DITTLEY_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(DITTLEY_ICON_SIZES 16 32 48 64 128 256)
set(DITTLEY_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/dittley)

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

# Manual page and Debian changelog go compressed, without a time stamp, as Debian wants them.
configure_file(${DITTLEY_PACKAGING_DIR}/dittley.1 ${DITTLEY_PACKAGING_OUT}/dittley.1 @ONLY)
set(dittley_gzipped)
foreach(pair "dittley.1.gz;${DITTLEY_PACKAGING_OUT}/dittley.1" "changelog.Debian.gz;${DITTLEY_PACKAGING_DIR}/changelog")
  list(GET pair 0 out)
  list(GET pair 1 in)
  add_custom_command(OUTPUT ${DITTLEY_PACKAGING_OUT}/${out}
    COMMAND gzip -9n -c ${in} > ${DITTLEY_PACKAGING_OUT}/${out}
    DEPENDS ${in}
    COMMENT "Compressing ${out}")
  list(APPEND dittley_gzipped ${DITTLEY_PACKAGING_OUT}/${out})
endforeach()
add_custom_target(dittley_packaging_files ALL DEPENDS ${dittley_gzipped})
install(FILES ${DITTLEY_PACKAGING_OUT}/dittley.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${DITTLEY_PACKAGING_DIR}/copyright ${DITTLEY_PACKAGING_OUT}/changelog.Debian.gz DESTINATION ${DITTLEY_DOC_DIR})

# The Debian package: dittley_<version>-1_<arch>.deb. Its library dependencies come from the
# binary (dpkg-shlibdeps); Qt's platform plugins are only a recommendation of Qt's own, and
# without them the program cannot open a window. A sound server is welcome, not required: the
# program plays straight to the sound device without one.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dittley)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Dittley developers")
set(CPACK_PACKAGE_CONTACT ${DITTLEY_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practice Morse code oscillator")
# Debian wraps the extended description itself at 80 columns: the lines are kept shorter.
set(CPACK_PACKAGE_DESCRIPTION
"Dittley sounds text as Morse code at 5, 10, 15 or 20 words per minute and
at a tone of 333, 667 or 1000 hertz, and shows the letters and their dots
and dashes as they are sent.

It plays a typed message or a plain text file, with pause, continue and
stop, and drills reading and writing single Morse characters in its
receive and send self-tests.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DITTLEY_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
