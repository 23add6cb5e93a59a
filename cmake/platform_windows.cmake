# The Windows build (ORVANDEL_PLATFORM=windows, cross-compiled with
# cmake/toolchain-mingw-w64.cmake): the game on the desktop backends and the level checker,
# orvandel.exe and orvandel-check-level.exe. The content generator is a host tool: the Data
# to ship comes from a native build (scripts/build-windows.sh puts them together).
if(NOT WIN32 OR NOT CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "ORVANDEL_PLATFORM=windows is cross-built: configure with "
                      "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake")
endif()

include(cmake/libraries.cmake)

# The C++ runtime and the threads library linked in, so that only the media libraries' DLLs
# stand beside the game; those still link through their import libraries.
set(windows_runtime_flags -static)

# A windows-subsystem program: no console opens, and SDLmain gives it its WinMain.
add_executable(orvandel WIN32 src/shell/main.cpp)
target_link_libraries(orvandel PRIVATE ${ORVANDEL_GAME_LIBRARIES} ${ORVANDEL_PLATFORM_BACKEND} ${ORVANDEL_SOUND_BACKEND})
target_link_options(orvandel PRIVATE ${windows_runtime_flags})
set_target_properties(orvandel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The level checker is a console program, as on Linux.
add_executable(orvandel-check-level tools/check_level.cpp)
target_link_libraries(orvandel-check-level PRIVATE orvandel_maze_model)
target_link_options(orvandel-check-level PRIVATE ${windows_runtime_flags})
set_target_properties(orvandel-check-level PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
