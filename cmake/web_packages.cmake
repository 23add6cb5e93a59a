# Run at build time by the orvandel_web_packages target: packs the generated Data into the site's
# three data packages, each a .data file with its table of contents (.json) for the page:
#   orvandel-start  the ten pictures the game loads at start: all the title's first frame needs
#   orvandel-touch  the pictures a touch screen shows in place of two of them (fetched only there)
#   orvandel-rest   everything else (theme, slides, levels, sounds, editor pictures), fetched
#                   after the first frame; the editor's page loads start and rest, the same files
#   cmake -DDATA=DIR -DOUT=DIR -DPACKAGER=file_packager -P web_packages.cmake
# Which files go where comes from cmake/data_files.cmake: the page's files, the ten pictures
# first and the touch pictures apart.
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/data_files.cmake)
set(start ${ORVANDEL_DATA_IMAGES})
set(touch ${ORVANDEL_DATA_TOUCH})
set(rest ${ORVANDEL_DATA_PAGE})
list(REMOVE_ITEM rest ${start} ${touch})
list(SORT rest)
foreach(name ${start} ${touch} ${rest})
  if(NOT EXISTS ${DATA}/${name})
    message(FATAL_ERROR "the Data in ${DATA} has no ${name}")
  endif()
endforeach()

file(MAKE_DIRECTORY ${OUT})
foreach(package start touch rest)
  set(args)
  foreach(name ${${package}})
    list(APPEND args ${DATA}/${name}@/Data/${name})
  endforeach()
  set(target ${OUT}/orvandel-${package})
  # Written beside and moved into place, so an interrupted run leaves no half package.
  execute_process(COMMAND ${PACKAGER} ${target}.data.new --preload ${args} --js-output=${target}.loader.js
                          --separate-metadata
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "file_packager for ${package} failed")
  endif()
  file(RENAME ${target}.data.new ${target}.data)
  file(RENAME ${target}.loader.js.metadata ${target}.json)
  file(REMOVE ${target}.loader.js)
endforeach()
