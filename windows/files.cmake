# The game's Windows resources and the zip's texts, made from the project's own sources so that they
# never drift from the game: the version (project()), the usage and options (src/app/help.txt), the
# manual page (doc/quendrax.6 with its Windows parts), the licence and the soldier's face
# (web/icon.svg). Included from the top-level CMakeLists.txt of the Windows build, after the game's
# target; everything lands in files/ under the build directory, the texts with CR LF line ends, as
# Notepad and every Windows editor read them. tools/build-windows.sh packs them.
set(QUENDRAX_FILES ${CMAKE_BINARY_DIR}/files)
file(MAKE_DIRECTORY ${QUENDRAX_FILES})
set(QUENDRAX_VERSION ${PROJECT_VERSION})
set(QUENDRAX_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(QUENDRAX_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE QUENDRAX_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

# README.txt shows the help as the game writes it; configure_file gives the template's own lines CR LF,
# not those of what it puts in.
# The help's places for what the game says when it runs are given Windows's words.
set(QUENDRAX_HELP_WINDOWS "${QUENDRAX_HELP}")
string(REPLACE "{layouts}" "the layouts MANUAL.txt lists" QUENDRAX_HELP_WINDOWS "${QUENDRAX_HELP_WINDOWS}")
string(REPLACE "{layout}" "the keyboard's own" QUENDRAX_HELP_WINDOWS "${QUENDRAX_HELP_WINDOWS}")
string(REPLACE "{shapes}" "see MANUAL.txt" QUENDRAX_HELP_WINDOWS "${QUENDRAX_HELP_WINDOWS}")
string(REPLACE "{settings}" "%APPDATA%\\quendrax\\settings" QUENDRAX_HELP_WINDOWS "${QUENDRAX_HELP_WINDOWS}")
string(REPLACE "\n" "\r\n" QUENDRAX_HELP_CRLF "${QUENDRAX_HELP_WINDOWS}")
configure_file(${CMAKE_SOURCE_DIR}/windows/README.txt.in ${QUENDRAX_FILES}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${QUENDRAX_FILES}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

# MANUAL.txt, by groff (groff-base).
find_program(QUENDRAX_GROFF groff)
mark_as_advanced(QUENDRAX_GROFF)
if(QUENDRAX_GROFF)
  add_custom_command(OUTPUT ${QUENDRAX_FILES}/MANUAL.txt
    COMMAND ${CMAKE_COMMAND} -DGROFF=${QUENDRAX_GROFF} -DPAGE=${CMAKE_SOURCE_DIR}/doc/quendrax.6
            -DOUTPUT=${QUENDRAX_FILES}/MANUAL.txt -P ${CMAKE_SOURCE_DIR}/windows/manual.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/quendrax.6 ${CMAKE_SOURCE_DIR}/windows/manual.cmake
    COMMENT "Rendering the Windows manual"
    VERBATIM)
  add_custom_target(quendrax_manual ALL DEPENDS ${QUENDRAX_FILES}/MANUAL.txt)
else()
  message(STATUS "no groff: no MANUAL.txt (tools/deps.sh windows installs groff-base)")
endif()

# The icon: the soldier's face at the sizes Explorer shows, 256 kept as PNG (rsvg-convert, from
# librsvg2-bin; icotool, from icoutils). Without them the game has no icon.
find_program(QUENDRAX_RSVG_CONVERT rsvg-convert)
find_program(QUENDRAX_ICOTOOL icotool)
mark_as_advanced(QUENDRAX_RSVG_CONVERT QUENDRAX_ICOTOOL)
set(QUENDRAX_ICON_LINE "")
set(QUENDRAX_ICON_DEPENDS "")
if(QUENDRAX_RSVG_CONVERT AND QUENDRAX_ICOTOOL)
  set(icon ${QUENDRAX_FILES}/quendrax.ico)
  set(pictures)
  set(commands)
  foreach(size 16 32 48 256)
    list(APPEND commands COMMAND ${QUENDRAX_RSVG_CONVERT} -w ${size} -h ${size} -o icon-${size}.png
         ${CMAKE_SOURCE_DIR}/web/icon.svg)
  endforeach()
  add_custom_command(OUTPUT ${icon}
    ${commands}
    COMMAND ${QUENDRAX_ICOTOOL} -c -o ${icon} icon-16.png icon-32.png icon-48.png -r icon-256.png
    DEPENDS ${CMAKE_SOURCE_DIR}/web/icon.svg
    WORKING_DIRECTORY ${QUENDRAX_FILES}
    COMMENT "Making the game's icon"
    VERBATIM)
  set(QUENDRAX_ICON_LINE "1 ICON \"${icon}\"")
  set(QUENDRAX_ICON_DEPENDS ${icon})
else()
  message(STATUS "no rsvg-convert or icotool: the game has no icon (tools/deps.sh windows installs them)")
endif()

# The resources, compiled by windres and linked into the game.
set(QUENDRAX_MANIFEST ${QUENDRAX_FILES}/quendrax.manifest)
configure_file(${CMAKE_SOURCE_DIR}/windows/quendrax.manifest.in ${QUENDRAX_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/windows/quendrax.rc.in ${QUENDRAX_FILES}/quendrax.rc @ONLY)
target_sources(quendrax PRIVATE ${QUENDRAX_FILES}/quendrax.rc)
set_source_files_properties(${QUENDRAX_FILES}/quendrax.rc PROPERTIES
  OBJECT_DEPENDS "${QUENDRAX_MANIFEST};${QUENDRAX_ICON_DEPENDS}")
