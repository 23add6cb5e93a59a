# The Windows build (ORVANDEL_PLATFORM=windows, cross-compiled with
# cmake/toolchain-mingw-w64.cmake): the game on the desktop backends, the maze editor on its
# Windows host, the pack launcher and the level checker: orvandel.exe, orvandel-editor.exe,
# orvandel-levels.exe and orvandel-check-level.exe. The content generator is a host tool: the Data
# to ship comes from a native build (cmake/host_content.cmake). The zip and the installer are
# CPack's (cmake/windows_package.cmake); the tests run them under Wine (tests/windows/tests.cmake).
if(NOT WIN32 OR NOT CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "ORVANDEL_PLATFORM=windows is cross-built: configure with "
                      "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake")
endif()

# Built for size: the zip is the download, and the game's frames cost a Windows machine
# little at any optimisation (the benchmarks measure the native build). -Os after the
# configuration's own -O3.
add_compile_options($<$<CONFIG:Release>:-Os>)

include(cmake/libraries.cmake)

# The Data, the screens' layout the end-to-end run reads, the level checker it asks, and the
# icon, from the native tools. The programs' and the installer's icon is the native icon tool's
# .ico unless ORVANDEL_WINDOWS_ICON names another; the programs wait for it.
include(cmake/host_content.cmake)
orvandel_host_content(TARGETS orvandel_content orvandel-check-level orvandel_layout orvandel_icons
                      BYPRODUCTS packaging/icons/orvandel.ico)
set(ORVANDEL_WINDOWS_ICON "" CACHE FILEPATH "The programs' and the installer's icon (empty: the native build's)")
if(NOT ORVANDEL_WINDOWS_ICON)
  set(ORVANDEL_WINDOWS_ICON ${ORVANDEL_HOST_DIR}/packaging/icons/orvandel.ico)
endif()
include(cmake/windows_resources.cmake)

include(cmake/programs.cmake)

# The C++ runtime and the threads library linked in, so that only the media libraries' DLLs
# stand beside the game; those still link through their import libraries. No link time in
# the header: the same sources give the same programs.
set(windows_runtime_flags -static -Wl,--no-insert-timestamp)
target_link_options(orvandel PRIVATE ${windows_runtime_flags})
target_link_options(orvandel-editor PRIVATE ${windows_runtime_flags})
orvandel_windows_resources(orvandel "Orvandel")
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
foreach(program orvandel orvandel-editor orvandel-levels orvandel-check-level)
  add_dependencies(${program} orvandel_host_content)
endforeach()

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

include(cmake/windows_package.cmake)
include(tests/windows/tests.cmake)
