# Installing Orvandel like a desktop game, and its Debian package (cpack -G DEB).
#
# Layout under the prefix, the one Debian uses for games (all relative, so the install can be
# moved as a whole):
#   games/orvandel                     the launcher: starts the game from share/games/orvandel
#   games/orvandel-check-level         the level checker (when tools/ provides it)
#   games/orvandel-editor              the maze editor's launcher: the editor with the data folder
#   libexec/orvandel/orvandel          the game program. Not on PATH on purpose: it reads Data
#                                      relative to its working directory, so it is only meant
#                                      to be started by the launcher (FHS /usr/libexec: programs
#                                      run by other programs, not by users).
#   libexec/orvandel/orvandel-editor   the maze editor program, started by its launcher
#   libexec/orvandel/orvandel-copy-level  the launcher's safe copy of a level into its private folder
#   share/games/orvandel/Data          the generated content the installed programs read
#                                      (cmake/data_files.cmake), read-only at run time
#   share/applications/orvandel.desktop
#   share/icons/hicolor/NxN/apps/orvandel.png
#   share/metainfo/ID.metainfo.xml     what software centres show (AppStream)
#   share/man/man6/orvandel.6.gz, orvandel-check-level.6.gz
#   share/doc/orvandel/copyright, changelog.gz
#
# Everything here goes into the install component "game", the only one the package holds.
# The icon comes from tools/ (orvandel_icons: ORVANDEL_ICON_DIR, ORVANDEL_ICON_SIZES).
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/cmake/data_files.cmake)

set(ORVANDEL_INSTALL_GAMESDIR "games" CACHE STRING
  "Where the launcher and the level checker go, relative to the prefix (games as in Debian; bin for a personal PATH)")
set(ORVANDEL_INSTALL_GAME_DIR "${CMAKE_INSTALL_LIBEXECDIR}/orvandel")
set(ORVANDEL_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/games/orvandel")
set(ORVANDEL_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(ORVANDEL_PACKAGING_OUT "${PROJECT_BINARY_DIR}/packaging")

set(ORVANDEL_MAINTAINER "Orvandel developers <orvandel@example.org>" CACHE STRING
  "The Maintainer field of the Debian package")
# The project has no public address yet: these placeholders keep the metadata valid.
set(ORVANDEL_HOMEPAGE "https://orvandel.example/" CACHE STRING "The project's home page")
set(ORVANDEL_SCREENSHOT_URL "https://orvandel.example/screenshots" CACHE STRING
  "Where the pictures of docs/screenshots are published (software centres fetch them from there)")
set(ORVANDEL_APPSTREAM_ID "org.example.orvandel")

# ---- the release: its version and date come from the latest entry of the changelog ----
# (read here at configure time, so an edit of the changelog or LICENSE configures again)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${ORVANDEL_PACKAGING_DIR}/changelog" "${PROJECT_SOURCE_DIR}/LICENSE")
file(STRINGS "${ORVANDEL_PACKAGING_DIR}/changelog" changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^orvandel \\(([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: the first line is not a Debian changelog entry")
endif()
set(ORVANDEL_VERSION "${CMAKE_MATCH_1}")
if(NOT ORVANDEL_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: its latest entry is ${ORVANDEL_VERSION}, the project is "
                      "${PROJECT_VERSION}; a new version needs a changelog entry of its own")
endif()
file(STRINGS "${ORVANDEL_PACKAGING_DIR}/changelog" changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: the latest entry has no RFC 5322 date")
endif()
set(day "${CMAKE_MATCH_1}")
set(year "${CMAKE_MATCH_3}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
if(month LESS 0)
  message(FATAL_ERROR "packaging/changelog: the latest entry's month ${CMAKE_MATCH_2} is unknown")
endif()
math(EXPR month "${month} + 1")
foreach(part day month)
  string(LENGTH "${${part}}" length)
  if(length LESS 2)
    set(${part} "0${${part}}")
  endif()
endforeach()
set(ORVANDEL_RELEASE_DATE "${year}-${month}-${day}")

# ---- the launcher: paths from its folder to the data folder and the game, worked out once here ----
function(orvandel_relative out dir)
  get_filename_component(from "${ORVANDEL_INSTALL_GAMESDIR}" ABSOLUTE BASE_DIR "${CMAKE_INSTALL_PREFIX}")
  get_filename_component(to "${dir}" ABSOLUTE BASE_DIR "${CMAKE_INSTALL_PREFIX}")
  file(RELATIVE_PATH rel "${from}" "${to}")
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()
orvandel_relative(ORVANDEL_BIN_TO_DATA "${ORVANDEL_INSTALL_DATA_DIR}")
orvandel_relative(ORVANDEL_BIN_TO_GAME "${ORVANDEL_INSTALL_GAME_DIR}")
set(ORVANDEL_BIN_TO_GAME "${ORVANDEL_BIN_TO_GAME}/orvandel")
configure_file("${ORVANDEL_PACKAGING_DIR}/orvandel.sh.in" "${ORVANDEL_PACKAGING_OUT}/orvandel" @ONLY)
orvandel_relative(ORVANDEL_BIN_TO_EDITOR "${ORVANDEL_INSTALL_GAME_DIR}")
set(ORVANDEL_BIN_TO_EDITOR "${ORVANDEL_BIN_TO_EDITOR}/orvandel-editor")
configure_file("${ORVANDEL_PACKAGING_DIR}/orvandel-editor.sh.in" "${ORVANDEL_PACKAGING_OUT}/orvandel-editor" @ONLY)

# ---- the documents: copyright, changelog, manual pages, AppStream metadata ----
# The Expat text of the copyright file is the LICENSE file's, from its permission notice on,
# indented as a DEP-5 paragraph ("." for an empty line).
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license)
string(FIND "${license}" "Permission is hereby granted" permission)
if(permission LESS 0)
  message(FATAL_ERROR "LICENSE: no permission notice")
endif()
string(SUBSTRING "${license}" ${permission} -1 license)
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " license "${license}")
set(ORVANDEL_EXPAT_TEXT " ${license}")
configure_file("${ORVANDEL_PACKAGING_DIR}/copyright.in" "${ORVANDEL_PACKAGING_OUT}/doc/copyright" @ONLY)
configure_file("${ORVANDEL_PACKAGING_DIR}/orvandel.6.in" "${ORVANDEL_PACKAGING_OUT}/man/orvandel.6" @ONLY)
configure_file("${ORVANDEL_PACKAGING_DIR}/orvandel-check-level.6.in"
  "${ORVANDEL_PACKAGING_OUT}/man/orvandel-check-level.6" @ONLY)
configure_file("${ORVANDEL_PACKAGING_DIR}/orvandel-editor.6.in" "${ORVANDEL_PACKAGING_OUT}/man/orvandel-editor.6" @ONLY)
# The developer as this release's AppStream reads it: <developer> from AppStream 1.0 on, which
# calls the older <developer_name> deprecated; AppStream 0.16 (Debian 12) knows only that one.
set(ORVANDEL_APPSTREAM_DEVELOPER "  <developer id=\"org.example\">\n    <name>Orvandel developers</name>\n  </developer>")
find_program(ORVANDEL_APPSTREAMCLI appstreamcli)
if(ORVANDEL_APPSTREAMCLI)
  execute_process(COMMAND "${ORVANDEL_APPSTREAMCLI}" --version OUTPUT_VARIABLE appstream_version ERROR_QUIET)
  if(appstream_version MATCHES "version:? *([0-9]+\\.[0-9]+)" AND CMAKE_MATCH_1 VERSION_LESS 1.0)
    set(ORVANDEL_APPSTREAM_DEVELOPER "  <developer_name>Orvandel developers</developer_name>")
  endif()
endif()
configure_file("${ORVANDEL_PACKAGING_DIR}/orvandel.metainfo.xml.in"
  "${ORVANDEL_PACKAGING_OUT}/${ORVANDEL_APPSTREAM_ID}.metainfo.xml" @ONLY)

# Compressed as Debian wants them: gzip -9, without the name and time stamp, so the same
# text always gives the same bytes.
find_program(ORVANDEL_GZIP gzip REQUIRED)
set(ORVANDEL_GZIP_DIR "${ORVANDEL_PACKAGING_OUT}/gz")
set(ORVANDEL_GZIPPED "")
foreach(source "${ORVANDEL_PACKAGING_DIR}/changelog" "${ORVANDEL_PACKAGING_OUT}/man/orvandel.6"
               "${ORVANDEL_PACKAGING_OUT}/man/orvandel-check-level.6" "${ORVANDEL_PACKAGING_OUT}/man/orvandel-editor.6")
  get_filename_component(name "${source}" NAME)
  add_custom_command(OUTPUT "${ORVANDEL_GZIP_DIR}/${name}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${ORVANDEL_GZIP_DIR}/${name}"
    COMMAND "${ORVANDEL_GZIP}" -9nf "${ORVANDEL_GZIP_DIR}/${name}"
    DEPENDS "${source}"
    VERBATIM)
  list(APPEND ORVANDEL_GZIPPED "${ORVANDEL_GZIP_DIR}/${name}.gz")
endforeach()
add_custom_target(orvandel_documents ALL DEPENDS ${ORVANDEL_GZIPPED})

# ---- install rules ----
install(TARGETS orvandel RUNTIME DESTINATION "${ORVANDEL_INSTALL_GAME_DIR}" COMPONENT game)
install(PROGRAMS "${ORVANDEL_PACKAGING_OUT}/orvandel" DESTINATION "${ORVANDEL_INSTALL_GAMESDIR}" COMPONENT game)
if(TARGET orvandel-check-level)
  install(TARGETS orvandel-check-level RUNTIME DESTINATION "${ORVANDEL_INSTALL_GAMESDIR}" COMPONENT game)
  install(FILES "${ORVANDEL_GZIP_DIR}/orvandel-check-level.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6"
    COMPONENT game)
endif()
if(TARGET orvandel-copy-level)
  install(TARGETS orvandel-copy-level RUNTIME DESTINATION "${ORVANDEL_INSTALL_GAME_DIR}" COMPONENT game)
endif()
# The Data the installed programs read: the game's, the editor's and the pack pictures the
# launcher puts in place (cmake/data_files.cmake); the page's touch pictures stay out.
# Read-only for everyone but the owner: the game never writes, and players are not root.
set(ORVANDEL_DATA_DEBIAN ${ORVANDEL_DATA_GAME} ${ORVANDEL_DATA_EDITOR} ${ORVANDEL_DATA_PACKS})
list(REMOVE_DUPLICATES ORVANDEL_DATA_DEBIAN)
orvandel_install_data("${PROJECT_BINARY_DIR}/Data" "${ORVANDEL_INSTALL_DATA_DIR}" game ${ORVANDEL_DATA_DEBIAN})
# What the package's Data must hold, file for file, for packaging/test_deb.sh.
list(SORT ORVANDEL_DATA_DEBIAN)
string(REPLACE ";" "\n" data_lines "${ORVANDEL_DATA_DEBIAN}")
file(WRITE "${ORVANDEL_PACKAGING_OUT}/data-files.txt" "${data_lines}\n")
install(FILES "${ORVANDEL_PACKAGING_DIR}/orvandel.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
  COMPONENT game)
# The maze editor beside the game: its program with the game's, its launcher beside the game's.
install(TARGETS orvandel-editor RUNTIME DESTINATION "${ORVANDEL_INSTALL_GAME_DIR}" COMPONENT game)
install(PROGRAMS "${ORVANDEL_PACKAGING_OUT}/orvandel-editor" DESTINATION "${ORVANDEL_INSTALL_GAMESDIR}" COMPONENT game)
install(FILES "${ORVANDEL_PACKAGING_DIR}/orvandel-editor.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
  COMPONENT game)
install(FILES "${ORVANDEL_GZIP_DIR}/orvandel-editor.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT game)
foreach(size ${ORVANDEL_ICON_SIZES})
  install(FILES "${ORVANDEL_ICON_DIR}/${size}x${size}/apps/orvandel.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" COMPONENT game)
endforeach()
install(FILES "${ORVANDEL_PACKAGING_OUT}/${ORVANDEL_APPSTREAM_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT game)
install(FILES "${ORVANDEL_GZIP_DIR}/orvandel.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT game)
install(FILES "${ORVANDEL_PACKAGING_OUT}/doc/copyright" "${ORVANDEL_GZIP_DIR}/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT game)

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvandel)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Orvandel developers")
set(CPACK_PACKAGE_CONTACT "${ORVANDEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mouse-maze game: steer through nine mazes without touching a wall")
set(CPACK_PACKAGE_DESCRIPTION
  "Orvandel is a single-player game for the desktop: steer a light with the
mouse through nine mazes to the goal of each. Touching a wall costs one of
three lives. With a title menu, theme music that can be switched off, and
an opening and an ending slide show. F10 switches to full screen.
.
With a maze editor that proves each maze solvable while it is drawn and
plays it in the game.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
# Only what the player needs: the "game" component, whatever else the project installs.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};game;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # orvandel_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_NAME orvandel)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVANDEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVANDEL_HOMEPAGE}")
# The runtime libraries of SDL, SDL_image, SDL_mixer and libmpg123 with libsyn123, with the C
# and C++ runtime, at the versions this release's libraries need: dpkg-shlibdeps (dpkg-dev) reads them from the
# binaries, so a package built on each Debian release depends on what that release has.
find_program(ORVANDEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORVANDEL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Without dpkg-dev: what dpkg-shlibdeps asks for on Debian 12.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl1.2debian (>= 1.2.15), libsdl-image1.2 (>= 1.2.10), libsdl-mixer1.2 (>= 1.2.12), libmpg123-0 (>= 1.28.0), libsyn123-0 (>= 1.26.0), libc6 (>= 2.34), libstdc++6 (>= 11), libgcc-s1 (>= 3.0)")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
