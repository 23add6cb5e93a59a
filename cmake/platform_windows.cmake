# The Windows build (ORVANDEL_PLATFORM=windows, cross-compiled with
# cmake/toolchain-mingw-w64.cmake): the game on the desktop backends, the maze editor on its
# Windows host, the pack launcher and the level checker: orvandel.exe, orvandel-editor.exe,
# orvandel-levels.exe and orvandel-check-level.exe. The content generator is a host tool: the Data
# to ship comes from a native build (scripts/build-windows.sh puts them together).
if(NOT WIN32 OR NOT CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "ORVANDEL_PLATFORM=windows is cross-built: configure with "
                      "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake")
endif()

include(cmake/libraries.cmake)
include(cmake/windows_resources.cmake)

# The C++ runtime and the threads library linked in, so that only the media libraries' DLLs
# stand beside the game; those still link through their import libraries.
set(windows_runtime_flags -static)

# A windows-subsystem program: no console opens, and SDLmain gives it its WinMain.
add_executable(orvandel WIN32 src/shell/main.cpp)
target_link_libraries(orvandel PRIVATE ${ORVANDEL_GAME_LIBRARIES} ${ORVANDEL_PLATFORM_BACKEND} ${ORVANDEL_SOUND_BACKEND})
target_link_options(orvandel PRIVATE ${windows_runtime_flags})
set_target_properties(orvandel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
orvandel_windows_resources(orvandel "Orvandel")

# The editor, a windows-subsystem program as the game; its files, kept changes and play
# folder are Win32's (editor/file_access_windows.cpp, editor/host_windows.cpp).
add_executable(orvandel-editor WIN32 src/editor/editor_main.cpp)
target_link_libraries(orvandel-editor PRIVATE orvandel_editor ${ORVANDEL_EDITOR_HOST} ${ORVANDEL_GAME_LIBRARIES}
                                              ${ORVANDEL_PLATFORM_BACKEND} ${ORVANDEL_SOUND_BACKEND})
target_link_options(orvandel-editor PRIVATE ${windows_runtime_flags})
set_target_properties(orvandel-editor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
orvandel_windows_resources(orvandel-editor "Orvandel maze editor")

# The pack launcher, a console program: it tells on standard error why a level is refused.
add_executable(orvandel-levels tools/play_levels_windows.cpp)
target_link_libraries(orvandel-levels PRIVATE orvandel_maze_model orvandel_play_folder)
target_link_options(orvandel-levels PRIVATE ${windows_runtime_flags})
set_target_properties(orvandel-levels PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
orvandel_windows_resources(orvandel-levels "Orvandel pack launcher")

# The level checker is a console program, as on Linux.
add_executable(orvandel-check-level tools/check_level.cpp)
target_link_libraries(orvandel-check-level PRIVATE orvandel_maze_model)
target_link_options(orvandel-check-level PRIVATE ${windows_runtime_flags})
set_target_properties(orvandel-check-level PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
orvandel_windows_resources(orvandel-check-level "Orvandel level checker")

# The test suites that need nothing of SDL or POSIX, cross-built against GoogleTest's own
# source (Debian's libgtest-dev ships it) and run under Wine by tests/windows/run_wine.sh:
# the maze model, its generator (the same seed gives the same maze here as on Linux and in the
# browser) and the level links. The others drive the game through the scripted harness, which
# stands on POSIX (temporary folders, fork for the death tests).
set(ORVANDEL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source, for the tests run under Wine")
if(EXISTS ${ORVANDEL_GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ORVANDEL_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
  add_executable(orvandel-model-tests tests/maze/maze_model_test.cpp tests/maze/level_link_test.cpp)
  target_link_libraries(orvandel-model-tests PRIVATE orvandel_maze_model gtest_main)
  target_compile_definitions(orvandel-model-tests PRIVATE ORVANDEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_options(orvandel-model-tests PRIVATE ${windows_runtime_flags})
  set_target_properties(orvandel-model-tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
