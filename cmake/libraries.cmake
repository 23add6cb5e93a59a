# The game's code, one static library a subsystem, declared once for every platform. Each link
# line is one arrow of the design:
#
#   orvandel_common        numbered file names, opening regular files        -> nothing
#                          (on Windows also the wide text and error words of Win32)
#   orvandel_maze_model    the level reader, the probe, mazes as values, their  -> common
#                          analysis, the generator and level links (no SDL: the level checker's)
#   orvandel_shell         start-up, window, images, frame loop              -> common, the seam, the sound calls
#   orvandel_maze          the level picture and the game run                -> maze model, shell
#   orvandel_screens       the menus and the slide shows                     -> maze, shell
#   orvandel_editor        the maze editor's screen, files and live check    -> maze, shell, an editor host
#                          (on Windows also orvandel_play_folder: the game run in a folder of its own)
#
# The game reaches the platform through two headers only: shell/platform.h (events, presenting,
# the display mode, the pointer, pictures, pacing) and sound/audio.h (the theme and the
# effects). A program links one backend of each, chosen by ORVANDEL_PLATFORM, after the
# libraries that call them:
#
#   platform   desktop and windows:
#                        orvandel_platform_desktop  shell/platform_desktop.cpp (with shell/sdl_pictures.cpp)
#              web:      orvandel_platform_web      shell/platform_web.cpp
#              tests:    orvandel_platform_scripted tests/harness/platform_scripted.cpp (tests/CMakeLists.txt)
#              bench:    bench/platform_bench.cpp (bench/CMakeLists.txt)
#   sound      desktop and windows:
#                        orvandel_sound_desktop     sound/audio_desktop.cpp over orvandel_mixer
#              web:      orvandel_sound_web         sound/audio_web.cpp
#              tests:    orvandel_sound_recording   sound/audio_recording.cpp over orvandel_mixer
#
# ORVANDEL_GAME_LIBRARIES, ORVANDEL_PLATFORM_BACKEND and ORVANDEL_SOUND_BACKEND name what the
# game links: the three libraries above and the platform's two backends.

set(ORVANDEL_PLATFORMS desktop web windows)
if(EMSCRIPTEN)
  set(platform_default web)
else()
  set(platform_default desktop)
endif()
set(ORVANDEL_PLATFORM ${platform_default} CACHE STRING "The platform the game is built for: ${ORVANDEL_PLATFORMS}")
set_property(CACHE ORVANDEL_PLATFORM PROPERTY STRINGS ${ORVANDEL_PLATFORMS})
if(NOT ORVANDEL_PLATFORM IN_LIST ORVANDEL_PLATFORMS)
  message(FATAL_ERROR "ORVANDEL_PLATFORM is '${ORVANDEL_PLATFORM}'; it must be one of: ${ORVANDEL_PLATFORMS}")
endif()
if(ORVANDEL_PLATFORM STREQUAL "web" AND NOT EMSCRIPTEN)
  message(FATAL_ERROR "the web platform is built with emscripten: emcmake cmake -S . -B build-web")
endif()

# The media libraries as targets of our own, whatever provides them: orvandel_sdl (SDL 1.2),
# orvandel_sdl_image (IMG_Load of BMP and TGA) and, on the desktop, orvandel_sdl_mixer
# (SDL_mixer 1.2 with libmpg123 and libsyn123 for the theme).
add_library(orvandel_sdl INTERFACE)
add_library(orvandel_sdl_image INTERFACE)
if(ORVANDEL_PLATFORM STREQUAL "web")
  # emscripten's own SDL 1.2 (the default of older releases, asked for by name in newer ones),
  # and its stb_image, which IMG_Load calls to decode BMP and TGA at once.
  target_compile_options(orvandel_sdl INTERFACE -sUSE_SDL=1)
  target_link_options(orvandel_sdl INTERFACE -sUSE_SDL=1)
  target_link_options(orvandel_sdl_image INTERFACE -sSTB_IMAGE=1)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
  pkg_check_modules(SDL_IMAGE REQUIRED IMPORTED_TARGET SDL_image)
  pkg_check_modules(SDL_MIXER REQUIRED IMPORTED_TARGET SDL_mixer)
  pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
  pkg_check_modules(SYN123 REQUIRED IMPORTED_TARGET libsyn123)
  target_link_libraries(orvandel_sdl INTERFACE PkgConfig::SDL)
  target_link_libraries(orvandel_sdl_image INTERFACE PkgConfig::SDL_IMAGE orvandel_sdl)
  add_library(orvandel_sdl_mixer INTERFACE)
  target_link_libraries(orvandel_sdl_mixer INTERFACE PkgConfig::SDL_MIXER PkgConfig::MPG123 PkgConfig::SYN123 orvandel_sdl)
endif()

# orvandel_library(NAME SOURCES file... [LINKS target...]): a static library of files under
# src/, which includes from src/ and links the given targets for itself and its users.
function(orvandel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
  list(TRANSFORM arg_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/)
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
endfunction()

if(ORVANDEL_PLATFORM STREQUAL "windows")
  # Win32's wide calls and error words, for the editor's files and host, the play folder and
  # the pack launcher (common/windows_text.h).
  set(common_platform_sources common/windows_text.cpp)
endif()
orvandel_library(orvandel_common SOURCES common/numbered_name.cpp ${common_platform_sources})
orvandel_library(orvandel_maze_model
  SOURCES maze/level.cpp maze/level_verdict.cpp maze/probe.cpp maze/maze.cpp maze/maze_analysis.cpp maze/maze_generator.cpp
          maze/level_link.cpp
  LINKS orvandel_common)
orvandel_library(orvandel_shell
  SOURCES shell/startup.cpp shell/presentation_hints.cpp shell/heap_settings.cpp shell/assets.cpp shell/image_check.cpp
          shell/frame_loop.cpp
  LINKS orvandel_common orvandel_sdl orvandel_sdl_image)
orvandel_library(orvandel_maze SOURCES maze/level_picture.cpp maze/game_run.cpp LINKS orvandel_maze_model orvandel_shell)
orvandel_library(orvandel_screens
  SOURCES screens/main_menu.cpp screens/mode_menu.cpp screens/slide_show.cpp
  LINKS orvandel_maze orvandel_shell)
set(ORVANDEL_GAME_LIBRARIES orvandel_screens orvandel_maze orvandel_shell)
# The maze editor, on every platform. Its file calls and its play folder are the platform's:
# POSIX's on the desktop and in the browser, Win32's on Windows (editor/file_access.h,
# editor/play_maze.h).
if(ORVANDEL_PLATFORM STREQUAL "windows")
  set(editor_platform_sources editor/file_access_windows.cpp editor/play_maze_windows.cpp)
  set(editor_platform_links orvandel_play_folder)
  # A private folder to run the game in on levels of its own: the editor's play and the pack
  # launcher's (common/play_folder.h).
  orvandel_library(orvandel_play_folder SOURCES common/play_folder_windows.cpp LINKS orvandel_common)
else()
  set(editor_platform_sources editor/file_access_posix.cpp editor/play_maze.cpp)
  set(editor_platform_links)
endif()
orvandel_library(orvandel_editor
  SOURCES editor/editing.cpp editor/level_files.cpp editor/live_check.cpp editor/maze_sources.cpp
          editor/editor_screen.cpp editor/pack.cpp editor/pack_files.cpp ${editor_platform_sources}
  LINKS orvandel_maze orvandel_shell ${editor_platform_links})
# The editor's host: the page around editor.html, or nothing (the desktop and the tests; on
# Windows its own kept files).
if(ORVANDEL_PLATFORM STREQUAL "windows")
  orvandel_library(orvandel_editor_host_windows SOURCES editor/host_windows.cpp editor/kept_names.cpp LINKS orvandel_maze_model)
else()
  orvandel_library(orvandel_editor_host_desktop SOURCES editor/host_desktop.cpp editor/kept_names.cpp editor/clipboard_x11.cpp
                   LINKS orvandel_maze_model orvandel_sdl X11)
endif()

if(ORVANDEL_PLATFORM STREQUAL "web")
  orvandel_library(orvandel_platform_web SOURCES shell/platform_web.cpp LINKS orvandel_sdl orvandel_sdl_image)
  orvandel_library(orvandel_sound_web SOURCES sound/audio_web.cpp)
  orvandel_library(orvandel_editor_host_web SOURCES editor/host_web.cpp)
  set(ORVANDEL_PLATFORM_BACKEND orvandel_platform_web)
  set(ORVANDEL_EDITOR_HOST orvandel_editor_host_web)
  set(ORVANDEL_SOUND_BACKEND orvandel_sound_web)
else()
  # Pictures by SDL's own surface calls: the desktop's, the tests' and the benchmarks'.
  orvandel_library(orvandel_sdl_pictures SOURCES shell/sdl_pictures.cpp LINKS orvandel_sdl_image)
  orvandel_library(orvandel_platform_desktop SOURCES shell/platform_desktop.cpp LINKS orvandel_sdl_pictures)
  orvandel_library(orvandel_mixer
    SOURCES sound/mixer.cpp sound/theme_stream.cpp sound/resample.cpp sound/wav_check.cpp
    LINKS orvandel_common orvandel_sdl_mixer)
  orvandel_library(orvandel_sound_desktop SOURCES sound/audio_desktop.cpp LINKS orvandel_mixer)
  orvandel_library(orvandel_sound_recording SOURCES sound/audio_recording.cpp LINKS orvandel_mixer)
  set(ORVANDEL_PLATFORM_BACKEND orvandel_platform_desktop)
  if(ORVANDEL_PLATFORM STREQUAL "windows")
    set(ORVANDEL_EDITOR_HOST orvandel_editor_host_windows)
  else()
    set(ORVANDEL_EDITOR_HOST orvandel_editor_host_desktop)
  endif()
  set(ORVANDEL_SOUND_BACKEND orvandel_sound_desktop)
endif()
