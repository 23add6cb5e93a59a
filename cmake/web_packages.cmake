# Run at build time by the orvandel_web_packages target: packs the generated Data into the site's
# three data packages, each a .data file with its table of contents (.json) for the page:
#   orvandel-start  the ten pictures the game loads at start: all the title's first frame needs
#   orvandel-touch  the pictures a touch screen shows in place of two of them (fetched only there)
#   orvandel-rest   everything else (theme, slides, levels, sounds, editor pictures), fetched
#                   after the first frame; the editor's page loads start and rest, the same files
#   cmake -DDATA=DIR -DOUT=DIR -DPACKAGER=file_packager -P web_packages.cmake
cmake_minimum_required(VERSION 3.21)
set(start bcMenu.bmp buttonsMenu.bmp title.tga buttonsPresent.bmp blocks.bmp player.bmp
          presentation.tga lifes.bmp ann.bmp sound.bmp)
set(touch ann-tap.bmp bcMenu-tap.bmp)

file(GLOB everything RELATIVE ${DATA} ${DATA}/*)
set(rest ${everything})
list(REMOVE_ITEM rest ${start} ${touch})
list(SORT rest)
foreach(name ${start} ${touch})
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
