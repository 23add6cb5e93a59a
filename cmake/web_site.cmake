# The rest of the browser site around the compiled game (included by web.cmake): the page's
# own files, its icons and preview picture, and every file precompressed beside itself
# (NAME.gz, and NAME.br where Debian's brotli is installed) for a static host to send as is.
foreach(page page.js page.css sw.js manifest.webmanifest)
  configure_file(${PROJECT_SOURCE_DIR}/src/shell/web/${page} ${ORVANDEL_SITE_DIR}/${page} COPYONLY)
endforeach()
# A shared link's preview needs the picture's absolute address: the site's own address, given
# at configure time. Without one the page names no preview picture (a relative one is not read).
set(ORVANDEL_SITE_URL "" CACHE STRING "The address the site is served from, as https://host/path/ (for the link preview)")
if(ORVANDEL_SITE_URL)
  set(site_url "${ORVANDEL_SITE_URL}")
  if(NOT site_url MATCHES "/$")
    string(APPEND site_url "/")
  endif()
  set(ORVANDEL_PREVIEW_TAGS "<meta property=\"og:url\" content=\"${site_url}\">
<meta property=\"og:image\" content=\"${site_url}og-image.png\">
<meta property=\"og:image:width\" content=\"640\">
<meta property=\"og:image:height\" content=\"480\">")
else()
  set(ORVANDEL_PREVIEW_TAGS "<!-- no preview picture: configure with -DORVANDEL_SITE_URL=https://host/path/ -->")
endif()
configure_file(${PROJECT_SOURCE_DIR}/src/shell/web/index.html ${ORVANDEL_SITE_DIR}/index.html @ONLY)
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
