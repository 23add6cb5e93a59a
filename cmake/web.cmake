# The browser build (emcmake cmake): the game's libraries (cmake/libraries.cmake) with the
# browser's backends, compiled to WebAssembly against the SDL 1.2 of emscripten and linked into
# the page's program (CMakeLists.txt); the maze editor's program beside it. The generated Data is
# packed into data packages that both pages share (cmake/web_packages.cmake). Everything goes
# first into web-parts/ under its plain name; the site folder, site/, is made from it
# (cmake/web_site.cmake): every file of a build named by its content (orvandel.HASH.wasm, ...)
# and a small entry point (index.html, editor.html, sw.js, the manifest) that names them.
#
# The Data comes from the native content generator. By default a native build of this same
# tree runs inside this one (native/), which also gives the level checker the browser test
# uses; ORVANDEL_DATA_DIR points at the Data folder of an existing native build instead.
if("$CACHE{CMAKE_BUILD_TYPE}" STREQUAL "")
  set(CMAKE_BUILD_TYPE Release)
endif()
set(ORVANDEL_DATA_DIR "" CACHE PATH "Data folder of a native build (empty: build one in native/)")

set(ORVANDEL_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(ORVANDEL_PARTS_DIR ${CMAKE_BINARY_DIR}/web-parts)
if(ORVANDEL_DATA_DIR)
  set(web_data_dir ${ORVANDEL_DATA_DIR})
  add_custom_target(orvandel_web_data)
else()
  include(ExternalProject)
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    # Shares the jobs of the outer make. The sub-build's makefiles are brought up to date
    # first: a target added since they were written is otherwise unknown to them.
    set(web_native_build $(MAKE) cmake_check_build_system COMMAND $(MAKE))
  else()
    set(web_native_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target)
  endif()
  set(web_native_dir ${CMAKE_BINARY_DIR}/native)
  set(web_data_dir ${web_native_dir}/Data)
  # The native compilers, not emscripten's: the sub-build gets no toolchain file and a clean
  # environment for its compilers.
  ExternalProject_Add(orvandel_web_data
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${web_native_dir}
    CMAKE_COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=EM_CONFIG ${CMAKE_COMMAND}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DORVANDEL_TESTS=OFF -DORVANDEL_BENCH=OFF -DORVANDEL_FUZZ=OFF
               -DORVANDEL_CONTENT=ON
    BUILD_COMMAND ${web_native_build} orvandel_content orvandel-check-level orvandel_layout
                  orvandel_web_icons
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${web_native_dir}/content.stamp)
endif()

# The data packages, packed again whenever the Data may have changed.
find_program(ORVANDEL_FILE_PACKAGER file_packager HINTS ${EMSCRIPTEN_ROOT_PATH}/tools REQUIRED)
if(ORVANDEL_DATA_DIR)
  file(GLOB web_data_files CONFIGURE_DEPENDS ${ORVANDEL_DATA_DIR}/*)
else()
  set(web_data_files ${web_native_dir}/content.stamp)
endif()
set(web_packages)
foreach(package start touch rest)
  list(APPEND web_packages ${ORVANDEL_PARTS_DIR}/orvandel-${package}.data ${ORVANDEL_PARTS_DIR}/orvandel-${package}.json)
endforeach()
add_custom_command(OUTPUT ${web_packages}
  COMMAND ${CMAKE_COMMAND} -DDATA=${web_data_dir} -DOUT=${ORVANDEL_PARTS_DIR} -DPACKAGER=${ORVANDEL_FILE_PACKAGER}
          -P ${PROJECT_SOURCE_DIR}/cmake/web_packages.cmake
  DEPENDS ${web_data_files} ${PROJECT_SOURCE_DIR}/cmake/web_packages.cmake orvandel_web_data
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

  add_dependencies(${program} orvandel_web_data)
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
if(ORVANDEL_DATA_DIR)
  set(ORVANDEL_WEB_ICONS ${ORVANDEL_DATA_DIR}/../web-icons)
else()
  set(ORVANDEL_WEB_ICONS ${web_native_dir}/web-icons)
endif()
include(cmake/web_site.cmake)
add_dependencies(orvandel_site orvandel-editor orvandel_web_packages)

include(tests/web/tests.cmake)   # the page's tests in a browser (CTest, label web)
