# The hall of fame's server as a component of its own, hall, packaged as quendrax-hall beside the
# game's quendrax: the program, its manual page, the page it serves (from the web build, when there
# is one), a systemd unit and its defaults, the licence, the changelog and the API's notes. A plain
# `cmake --install` installs the game alone; `cmake --install build --component hall` the server.
# The unit and its defaults go where Debian keeps them, outside the prefix, and the unit starts the
# program where the package puts it. Included from the top-level CMakeLists.txt, after the game's
# rules and before CPack.
set(QUENDRAX_HALL_PACKAGE_DIR ${CMAKE_SOURCE_DIR}/src/hall/package)
set(QUENDRAX_HALL_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/quendrax-hall")
install(TARGETS quendrax-hall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT hall EXCLUDE_FROM_ALL)
quendrax_strip_notes(${CMAKE_INSTALL_BINDIR}/quendrax-hall hall EXCLUDE_FROM_ALL)
quendrax_compressed(${CMAKE_SOURCE_DIR}/doc/quendrax-hall.1 quendrax-hall.1.gz QUENDRAX_HALL_MANPAGE)
install(FILES ${QUENDRAX_HALL_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT hall EXCLUDE_FROM_ALL)
quendrax_compressed(${CMAKE_SOURCE_DIR}/doc/hall.md hall.md.gz QUENDRAX_HALL_NOTES)
install(FILES ${CMAKE_SOURCE_DIR}/doc/copyright ${QUENDRAX_CHANGELOG} ${QUENDRAX_HALL_NOTES}
  DESTINATION ${QUENDRAX_HALL_DOC_DIR} COMPONENT hall EXCLUDE_FROM_ALL)


set(QUENDRAX_HALL_UNIT_DIR /lib/systemd/system CACHE PATH "Where the hall's systemd unit is installed")
set(QUENDRAX_HALL_DEFAULTS_DIR /etc/default CACHE PATH "Where the hall's defaults are installed")
mark_as_advanced(QUENDRAX_HALL_UNIT_DIR QUENDRAX_HALL_DEFAULTS_DIR)
set(QUENDRAX_HALL_PROGRAM ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quendrax-hall)
configure_file(${QUENDRAX_HALL_PACKAGE_DIR}/quendrax-hall.service.in ${CMAKE_BINARY_DIR}/quendrax-hall.service
  @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/quendrax-hall.service DESTINATION ${QUENDRAX_HALL_UNIT_DIR}
  COMPONENT hall EXCLUDE_FROM_ALL)
install(FILES ${QUENDRAX_HALL_PACKAGE_DIR}/quendrax-hall.default DESTINATION ${QUENDRAX_HALL_DEFAULTS_DIR}
  RENAME quendrax-hall COMPONENT hall EXCLUDE_FROM_ALL)

# The page, as the web build makes it; without that build the package is made without it, and the
# server then serves the API alone until --page names a page.
set(QUENDRAX_HALL_PAGE_OVERRIDE "")
if(QUENDRAX_WEB)
  install(DIRECTORY ${QUENDRAX_WEB_DIR}/page/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/quendrax-hall/page
    COMPONENT hall EXCLUDE_FROM_ALL)
  set(QUENDRAX_HALL_PAGE_OVERRIDE "# The page's index.html is the page the server serves, no document.
package-contains-documentation-outside-usr-share-doc [usr/share/quendrax-hall/page/index.html]
# Its policy file is read by the server, which sends it with the page, no document either.
package-contains-documentation-outside-usr-share-doc [usr/share/quendrax-hall/page/content-security-policy.txt]")
else()
  message(STATUS "The web build is switched off (QUENDRAX_WEB=OFF): the package quendrax-hall has no page")
endif()
# What lintian is told and why: the unit has no System V init script beside it; the page is no document.
configure_file(${QUENDRAX_HALL_PACKAGE_DIR}/lintian-overrides.in ${CMAKE_BINARY_DIR}/quendrax-hall.lintian-overrides
  @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/quendrax-hall.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
  RENAME quendrax-hall COMPONENT hall EXCLUDE_FROM_ALL)

set(CPACK_DEBIAN_HALL_PACKAGE_NAME quendrax-hall)
set(CPACK_DEBIAN_HALL_PACKAGE_SECTION web)
set(CPACK_DEBIAN_HALL_DESCRIPTION
  "hall of fame server for QUENDRAX that replays every game it is sent\n\
A server that keeps a table of QUENDRAX games over HTTP. Each game is\n\
sent as its recording; the server plays it again with the game's rules\n\
and lists only the games that reach their recorded end, with the score\n\
it saw, so a forged score cannot get in. It keeps its games in SQLite or\n\
PostgreSQL, ranks all time and each day's field, and serves the game's\n\
page. The package runs it as a systemd service on 127.0.0.1:8080.")
# The service enabled and started on installation, stopped on removal; /etc/default/quendrax-hall is
# the host's to change.
set(CPACK_DEBIAN_HALL_PACKAGE_CONTROL_EXTRA ${QUENDRAX_HALL_PACKAGE_DIR}/postinst
  ${QUENDRAX_HALL_PACKAGE_DIR}/prerm ${QUENDRAX_HALL_PACKAGE_DIR}/postrm ${QUENDRAX_HALL_PACKAGE_DIR}/conffiles)
set(CPACK_DEBIAN_HALL_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
list(APPEND CPACK_COMPONENTS_ALL hall)
