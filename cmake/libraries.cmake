# The game's code, one static library a subsystem. Each link line is one arrow of the design:
#
#   orvandel_sound_interface   the sound calls (sound/audio.h); the sound code knows nothing of
#                              the rest of the game
#   orvandel_shell             start-up, window, images, frame loop          -> sound interface
#   orvandel_maze_model        the level reader, the probe, mazes as values,  -> nothing
#                              their analysis, the generator and level links
#   orvandel_maze              the level picture and the game run            -> maze model, shell
#   orvandel_screens           the menus and the slide shows                 -> maze, shell
#
# and one sound backend, chosen where a program is linked, after the libraries that call it:
#
#   orvandel_sound             the real module on SDL_mixer and libmpg123: the game
#   orvandel_sound_recording   the calls told to a listener and played only when it asks
#                              (sound/recording.h): the tests; with no listener the null
#                              sound driver of the benchmarks
#
# The game links all of them: orvandel_screens orvandel_maze orvandel_shell orvandel_sound.
# The browser build (cmake/web.cmake) compiles the same folders with its own backends.

# The desktop sources of a folder of src/: its browser backends left out.
function(orvandel_folder_sources out folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_web\\.cpp$")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

add_library(orvandel_sound_interface INTERFACE)
target_include_directories(orvandel_sound_interface INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvandel_sound_interface INTERFACE PkgConfig::SDL)

# The real sound module; the recording backend carries it too, its three calls renamed.
orvandel_folder_sources(ORVANDEL_SOUND_SOURCES sound)
list(FILTER ORVANDEL_SOUND_SOURCES EXCLUDE REGEX "/recording\\.cpp$")
add_library(orvandel_sound STATIC ${ORVANDEL_SOUND_SOURCES})
target_link_libraries(orvandel_sound PUBLIC orvandel_sound_interface PkgConfig::SDL_MIXER PkgConfig::MPG123 PkgConfig::SYN123)

# The module once more with play_theme, play_effect and stop_theme named mixer_play_theme, ...,
# where the recording backend (sound/recording.cpp) reaches them.
add_library(orvandel_sound_renamed OBJECT EXCLUDE_FROM_ALL ${ORVANDEL_SOUND_SOURCES})
target_compile_definitions(orvandel_sound_renamed PRIVATE
  play_theme=mixer_play_theme play_effect=mixer_play_effect stop_theme=mixer_stop_theme)
target_link_libraries(orvandel_sound_renamed PUBLIC orvandel_sound_interface PkgConfig::SDL_MIXER PkgConfig::MPG123 PkgConfig::SYN123)
add_library(orvandel_sound_recording STATIC EXCLUDE_FROM_ALL src/sound/recording.cpp $<TARGET_OBJECTS:orvandel_sound_renamed>)
target_link_libraries(orvandel_sound_recording PUBLIC orvandel_sound_interface PkgConfig::SDL_MIXER PkgConfig::MPG123 PkgConfig::SYN123)

orvandel_folder_sources(ORVANDEL_SHELL_SOURCES shell)
list(REMOVE_ITEM ORVANDEL_SHELL_SOURCES ${PROJECT_SOURCE_DIR}/src/shell/main.cpp)
add_library(orvandel_shell STATIC ${ORVANDEL_SHELL_SOURCES})
target_include_directories(orvandel_shell PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvandel_shell PUBLIC orvandel_sound_interface PkgConfig::SDL PkgConfig::SDL_IMAGE)

set(ORVANDEL_MAZE_MODEL_SOURCES)
foreach(part level probe maze maze_analysis maze_generator level_link)
  list(APPEND ORVANDEL_MAZE_MODEL_SOURCES ${PROJECT_SOURCE_DIR}/src/maze/${part}.cpp)
endforeach()
add_library(orvandel_maze_model STATIC ${ORVANDEL_MAZE_MODEL_SOURCES})
target_include_directories(orvandel_maze_model PUBLIC ${PROJECT_SOURCE_DIR}/src)

orvandel_folder_sources(ORVANDEL_MAZE_SOURCES maze)
list(REMOVE_ITEM ORVANDEL_MAZE_SOURCES ${ORVANDEL_MAZE_MODEL_SOURCES})
add_library(orvandel_maze STATIC ${ORVANDEL_MAZE_SOURCES})
target_link_libraries(orvandel_maze PUBLIC orvandel_maze_model orvandel_shell)

orvandel_folder_sources(ORVANDEL_SCREENS_SOURCES screens)
add_library(orvandel_screens STATIC ${ORVANDEL_SCREENS_SOURCES})
target_link_libraries(orvandel_screens PUBLIC orvandel_maze orvandel_shell)

# Every source of the game but main, for builds that compile it once more (the fuzz targets).
set(ORVANDEL_GAME_SOURCES ${ORVANDEL_SHELL_SOURCES} ${ORVANDEL_MAZE_MODEL_SOURCES} ${ORVANDEL_MAZE_SOURCES}
                          ${ORVANDEL_SCREENS_SOURCES} ${ORVANDEL_SOUND_SOURCES})
