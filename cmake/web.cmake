# The browser build (emcmake cmake): the game's libraries (cmake/libraries.cmake) with the
# browser's backends, compiled to WebAssembly against the SDL 1.2 of emscripten and linked into
# the page's program (CMakeLists.txt); the maze editor's program beside it. The generated Data is
# packed into data packages that both pages share (cmake/web_packages.cmake). Everything goes
# first into web-parts/ under its plain name; the site folder, site/, is made from it
# (cmake/web_site.cmake): every file of a build named by its content (orvandel.HASH.wasm, ...)
# and a small entry point (index.html, editor.html, sw.js, the manifest) that names them.
#
# The Data, the level checker the browser test uses and the page's icons come from the native
# tools (cmake/host_content.cmake).
if("$CACHE{CMAKE_BUILD_TYPE}" STREQUAL "")
  set(CMAKE_BUILD_TYPE Release)
endif()

set(ORVANDEL_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(ORVANDEL_PARTS_DIR ${CMAKE_BINARY_DIR}/web-parts)
include(cmake/host_content.cmake)
orvandel_host_content(TARGETS orvandel_content orvandel-check-level orvandel_layout orvandel_web_icons)
set(web_data_dir ${ORVANDEL_HOST_DATA_DIR})

# The data packages, packed again whenever the Data may have changed.
find_program(ORVANDEL_FILE_PACKAGER file_packager HINTS ${EMSCRIPTEN_ROOT_PATH}/tools REQUIRED)
set(web_data_files ${ORVANDEL_HOST_DATA_FILES})
set(web_packages)
foreach(package start touch rest)
  list(APPEND web_packages ${ORVANDEL_PARTS_DIR}/orvandel-${package}.data ${ORVANDEL_PARTS_DIR}/orvandel-${package}.json)
endforeach()
add_custom_command(OUTPUT ${web_packages}
  COMMAND ${CMAKE_COMMAND} -DDATA=${web_data_dir} -DOUT=${ORVANDEL_PARTS_DIR} -DPACKAGER=${ORVANDEL_FILE_PACKAGER}
          -P ${PROJECT_SOURCE_DIR}/cmake/web_packages.cmake
  DEPENDS ${web_data_files} ${PROJECT_SOURCE_DIR}/cmake/web_packages.cmake ${PROJECT_SOURCE_DIR}/cmake/data_files.cmake
          orvandel_host_content
  COMMENT "The site's data packages"
  VERBATIM)
add_custom_target(orvandel_web_packages DEPENDS ${web_packages})

# The two programs of the site, linked alike: the game (orvandel.js, .wasm) and the maze editor
# (editor.js, .wasm). Neither carries the Data: their pages write the packages into the file
# system (page.js, editor_page.js), the game's start package before main and the rest after the
# first frame.
foreach(program orvandel orvandel-editor)
  # Debian's emcc finds its JavaScript parser (node-acorn) only on NODE_PATH.
  if(NOT DEFINED ENV{NODE_PATH} AND EXISTS /usr/share/nodejs/acorn)
    set_target_properties(${program} PROPERTIES CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
  endif()

  add_dependencies(${program} orvandel_host_content)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANDEL_PARTS_DIR} SUFFIX .js)
  # The page's link: SDL and the image decoder come with the libraries (orvandel_sdl,
  # orvandel_sdl_image in cmake/libraries.cmake).
  target_link_options(${program} PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1
    -sEXIT_RUNTIME=1
    -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1   # the pages write the Data
    "SHELL:-sEXPORTED_RUNTIME_METHODS=[callMain,FS,UTF8ToString,addRunDependency,removeRunDependency]"
    # the image decoder that IMG_Load calls from JavaScript, and what it allocates with
    "SHELL:-sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_stbi_load,_stbi_load_from_memory,_stbi_image_free]")
endforeach()
set_target_properties(orvandel-editor PROPERTIES OUTPUT_NAME editor)
# The game's page also asks the program for the maze of the day and for the mazes of a link.
target_sources(orvandel PRIVATE src/maze/maze_of_the_day_web.cpp src/maze/level_link_web.cpp)

# The pages: our own, not emscripten's generated one. The editor's page and its script stand
# beside the game's.
foreach(page editor.html editor.css editor_page.js)
  configure_file(src/editor/web/${page} ${ORVANDEL_PARTS_DIR}/${page} COPYONLY)
endforeach()
set(ORVANDEL_WEB_ICONS ${ORVANDEL_HOST_DIR}/web-icons)
include(cmake/web_site.cmake)
add_dependencies(orvandel_site orvandel-editor orvandel_web_packages)

include(tests/web/tests.cmake)   # the page's tests in a browser (CTest, label web)
