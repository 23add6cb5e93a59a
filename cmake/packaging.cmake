# Installing Orvandel like a desktop game, and its Debian package (cpack -G DEB).
#
# Layout under the prefix (all relative, so the install can be moved as a whole):
#   bin/orvandel                       the launcher: starts the game from share/orvandel
#   bin/orvandel-check-level           the level checker (when tools/ provides it)
#   libexec/orvandel/orvandel          the game program. Not on PATH on purpose: it reads Data
#                                      relative to its working directory, so it is only meant
#                                      to be started by the launcher (FHS /usr/libexec: programs
#                                      run by other programs, not by users).
#   share/orvandel/Data                the generated content, read-only at run time
#   share/applications/orvandel.desktop
#   share/icons/hicolor/NxN/apps/orvandel.png
#
# Everything here goes into the install component "game", the only one the package holds.
include(GNUInstallDirs)

set(ORVANDEL_INSTALL_GAME_DIR "${CMAKE_INSTALL_LIBEXECDIR}/orvandel")
set(ORVANDEL_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/orvandel")
set(ORVANDEL_ICON_SIZES 32 48 64 128)
set(ORVANDEL_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(ORVANDEL_PACKAGING_OUT "${PROJECT_BINARY_DIR}/packaging")

# ---- the launcher: paths from bin/ to the data folder and the game, worked out once here ----
function(orvandel_relative out dir)
  get_filename_component(to "${dir}" ABSOLUTE BASE_DIR "${CMAKE_INSTALL_PREFIX}")
  file(RELATIVE_PATH rel "${CMAKE_INSTALL_FULL_BINDIR}" "${to}")
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()
orvandel_relative(ORVANDEL_BIN_TO_DATA "${ORVANDEL_INSTALL_DATA_DIR}")
orvandel_relative(ORVANDEL_BIN_TO_GAME "${ORVANDEL_INSTALL_GAME_DIR}")
set(ORVANDEL_BIN_TO_GAME "${ORVANDEL_BIN_TO_GAME}/orvandel")
configure_file("${ORVANDEL_PACKAGING_DIR}/orvandel.sh.in" "${ORVANDEL_PACKAGING_OUT}/orvandel" @ONLY)

# ---- the icon: composed from the generated blocks and player sprite ----
add_executable(orvandel_make_icon "${ORVANDEL_PACKAGING_DIR}/make_icon.cpp")
target_link_libraries(orvandel_make_icon PRIVATE PkgConfig::SDL)
set_target_properties(orvandel_make_icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ORVANDEL_PACKAGING_OUT}")

set(ORVANDEL_ICON_DIR "${ORVANDEL_PACKAGING_OUT}/icons/hicolor")
set(ORVANDEL_ICON_FILES "")
foreach(size ${ORVANDEL_ICON_SIZES})
  list(APPEND ORVANDEL_ICON_FILES "${ORVANDEL_ICON_DIR}/${size}x${size}/apps/orvandel.png")
endforeach()
# Run on every build (it takes milliseconds and rewrites only files whose bytes change), so the
# icon follows the content whichever way the content generator tracks its own outputs.
add_custom_target(orvandel_icons ALL
  COMMAND orvandel_make_icon "${PROJECT_BINARY_DIR}/Data/blocks.bmp" "${PROJECT_BINARY_DIR}/Data/player.bmp"
          "${ORVANDEL_ICON_DIR}" ${ORVANDEL_ICON_SIZES}
  BYPRODUCTS ${ORVANDEL_ICON_FILES}
  COMMENT "Composing the desktop icon from the generated content"
  VERBATIM)
if(TARGET orvandel_content)
  add_dependencies(orvandel_icons orvandel_content)
endif()

# ---- install rules ----
install(TARGETS orvandel RUNTIME DESTINATION "${ORVANDEL_INSTALL_GAME_DIR}" COMPONENT game)
install(PROGRAMS "${ORVANDEL_PACKAGING_OUT}/orvandel" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT game)
if(TARGET orvandel-check-level)
  install(TARGETS orvandel-check-level RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT game)
endif()
# Read-only for everyone but the owner: the game never writes, and players are not root.
install(DIRECTORY "${PROJECT_BINARY_DIR}/Data" DESTINATION "${ORVANDEL_INSTALL_DATA_DIR}" COMPONENT game
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES "${ORVANDEL_PACKAGING_DIR}/orvandel.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
  COMPONENT game)
foreach(size ${ORVANDEL_ICON_SIZES})
  install(FILES "${ORVANDEL_ICON_DIR}/${size}x${size}/apps/orvandel.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" COMPONENT game)
endforeach()

# ---- the Debian package ----
set(ORVANDEL_MAINTAINER "Orvandel developers <orvandel@example.org>" CACHE STRING
  "The Maintainer field of the Debian package")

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
an opening and an ending slide show. F10 switches to full screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
# Only what the player needs: the "game" component, whatever else the project installs.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};game;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # orvandel_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_NAME orvandel)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVANDEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries of SDL, SDL_image, SDL_mixer and libmpg123 with libsyn123, with the C and C++ runtime
# (versions: what dpkg-shlibdeps asks for on Debian 12).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl1.2debian (>= 1.2.15), libsdl-image1.2 (>= 1.2.10), libsdl-mixer1.2 (>= 1.2.12), libmpg123-0 (>= 1.28.0), libsyn123-0 (>= 1.26.0), libc6 (>= 2.34), libstdc++6 (>= 11), libgcc-s1 (>= 3.0)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
