# Which of the generated Data files each program reads, as names relative to Data/, so that
# each build ships only what its programs open:
#   ORVANDEL_DATA_IMAGES  the ten pictures every program loads at start (shell/assets.cpp, in
#                         its load order): the game, the editor and the page
#   ORVANDEL_DATA_GAME    the game (orvandel, orvandel.exe): the ten pictures, the opening and
#                         ending slides (read in turn until one is missing), the nine levels,
#                         the theme and the effects
#   ORVANDEL_DATA_EDITOR  the maze editor: the ten pictures, its own four, and the two effects
#                         of the game run it plays a maze in
#   ORVANDEL_DATA_PACKS   the mode menu's picture and the gate slide told for a pack of 1 to 8
#                         mazes (packs/N/): the desktop launcher (orvandel --levels) and the
#                         page put them in place of the shipped ones; the game never opens
#                         packs/ itself
#   ORVANDEL_DATA_TOUCH   the pictures the page shows on a touch screen instead of two of the
#                         ten ("Tap" for "Click"): the page's alone
#   ORVANDEL_DATA_PAGE    the site's: the game's, the editor's, the packs' and the touch pictures
#   ORVANDEL_DATA_ALL     every file the content generator writes, each in one list above
#
# The content build checks the generated folder against ORVANDEL_DATA_ALL, so that a new
# file must be given to the programs that read it:
#   cmake -DCHECK_DATA=DIR -P cmake/data_files.cmake
set(ORVANDEL_DATA_IMAGES bcMenu.bmp buttonsMenu.bmp title.tga buttonsPresent.bmp blocks.bmp player.bmp
                         presentation.tga lifes.bmp ann.bmp sound.bmp)
set(ORVANDEL_DATA_SOUNDS theme.mp3 click.wav nextStage.wav crash.wav win.wav)
set(ORVANDEL_DATA_GAME ${ORVANDEL_DATA_IMAGES} ${ORVANDEL_DATA_SOUNDS})
foreach(slide 01 02 03 04)
  list(APPEND ORVANDEL_DATA_GAME hardcore${slide}.tga)
endforeach()
foreach(slide 01 02 03)
  list(APPEND ORVANDEL_DATA_GAME end${slide}.tga)
endforeach()
foreach(level RANGE 1 9)
  list(APPEND ORVANDEL_DATA_GAME level${level}.txt)
endforeach()

set(ORVANDEL_DATA_EDITOR ${ORVANDEL_DATA_IMAGES} editorLettering.bmp editorPanel.bmp editorButtons.bmp
                         editorMarks.bmp crash.wav win.wav)

set(ORVANDEL_DATA_PACKS "")
foreach(halls RANGE 1 8)
  list(APPEND ORVANDEL_DATA_PACKS packs/${halls}/presentation.tga packs/${halls}/hardcore03.tga)
endforeach()

set(ORVANDEL_DATA_TOUCH ann-tap.bmp bcMenu-tap.bmp)

set(ORVANDEL_DATA_PAGE ${ORVANDEL_DATA_GAME} ${ORVANDEL_DATA_EDITOR} ${ORVANDEL_DATA_PACKS} ${ORVANDEL_DATA_TOUCH})
list(REMOVE_DUPLICATES ORVANDEL_DATA_PAGE)
set(ORVANDEL_DATA_ALL ${ORVANDEL_DATA_PAGE})
list(SORT ORVANDEL_DATA_ALL)

# orvandel_install_data(DATA DESTINATION COMPONENT NAME...): installs the named files of the
# Data folder DATA under DESTINATION/Data, each in its own folder, read-only for everyone but
# the owner.
function(orvandel_install_data data destination component)
  foreach(name ${ARGN})
    get_filename_component(folder "${name}" DIRECTORY)
    install(FILES "${data}/${name}" DESTINATION "${destination}/Data/${folder}"
      COMPONENT ${component} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED CHECK_DATA)
  get_filename_component(CHECK_DATA "${CHECK_DATA}" ABSOLUTE)
  file(GLOB_RECURSE generated RELATIVE "${CHECK_DATA}" "${CHECK_DATA}/*")
  set(unlisted ${generated})
  list(REMOVE_ITEM unlisted ${ORVANDEL_DATA_ALL})
  set(missing ${ORVANDEL_DATA_ALL})
  if(generated)
    list(REMOVE_ITEM missing ${generated})
  endif()
  if(unlisted)
    string(REPLACE ";" ", " unlisted "${unlisted}")
    message(FATAL_ERROR "${CHECK_DATA} holds files no program's list in cmake/data_files.cmake names: ${unlisted} "
                        "(one the generator no longer writes is left from an older build: remove Data/ and build again)")
  endif()
  if(missing)
    string(REPLACE ";" ", " missing "${missing}")
    message(FATAL_ERROR "${CHECK_DATA} lacks files cmake/data_files.cmake lists: ${missing}")
  endif()
endif()
