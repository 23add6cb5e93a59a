# The rest of the browser site around the compiled game (included by web.cmake): the page's
# own files, its icons and preview picture, and every file precompressed beside itself
# (NAME.gz, and NAME.br where Debian's brotli is installed) for a static host to send as is.
foreach(page index.html page.js page.css sw.js manifest.webmanifest)
  configure_file(${PROJECT_SOURCE_DIR}/src/shell/web/${page} ${ORVANDEL_SITE_DIR}/${page} COPYONLY)
endforeach()
# The preview of a shared link: the title screen.
configure_file(${PROJECT_SOURCE_DIR}/docs/screenshots/title-menu.png ${ORVANDEL_SITE_DIR}/og-image.png COPYONLY)

find_program(ORVANDEL_GZIP gzip)
find_program(ORVANDEL_BROTLI brotli)
add_custom_target(orvandel_site ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${ORVANDEL_SITE_DIR} -DICONS=${ORVANDEL_WEB_ICONS}
          -DGZIP=${ORVANDEL_GZIP} -DBROTLI=${ORVANDEL_BROTLI}
          -P ${PROJECT_SOURCE_DIR}/cmake/web_site_finish.cmake
  COMMENT "Icons and precompressed files of the site"
  VERBATIM)
add_dependencies(orvandel_site orvandel)
