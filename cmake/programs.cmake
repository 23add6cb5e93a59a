# The game and the maze editor, declared once for every platform: the same sources, the
# libraries of cmake/libraries.cmake and the platform's backends it chose
# (ORVANDEL_PLATFORM_BACKEND, ORVANDEL_SOUND_BACKEND, ORVANDEL_EDITOR_HOST). On Windows both are
# windows-subsystem programs: no console opens, and SDLmain gives them their WinMain. The
# browser build names and places its programs itself (cmake/web.cmake); the others write them
# at the top of the build folder, where the tests and the packages look.
if(ORVANDEL_PLATFORM STREQUAL "windows")
  set(orvandel_program_kind WIN32)
else()
  set(orvandel_program_kind "")
endif()

add_executable(orvandel ${orvandel_program_kind} src/shell/main.cpp)
target_link_libraries(orvandel PRIVATE ${ORVANDEL_GAME_LIBRARIES} ${ORVANDEL_PLATFORM_BACKEND} ${ORVANDEL_SOUND_BACKEND})

# On Windows the editor's files, kept changes and play folder are Win32's
# (editor/file_access_windows.cpp, editor/host_windows.cpp).
add_executable(orvandel-editor ${orvandel_program_kind} src/editor/editor_main.cpp)
target_link_libraries(orvandel-editor PRIVATE orvandel_editor ${ORVANDEL_EDITOR_HOST} ${ORVANDEL_GAME_LIBRARIES}
                                              ${ORVANDEL_PLATFORM_BACKEND} ${ORVANDEL_SOUND_BACKEND})

if(NOT EMSCRIPTEN)
  set_target_properties(orvandel orvandel-editor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
