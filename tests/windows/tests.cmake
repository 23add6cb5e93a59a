# The Windows build's tests (label windows), run under Wine by tests/windows/run_wine.sh on
# what cpack wrote into the build folder: run them after `cpack` (the windows workflow preset
# packages before it tests). Each part of run_wine.sh is a test of its own, started in its
# own Xvfb; they share the Wine prefix (ORVANDEL_WINDOWS_CACHE), which the fixture
# windows_folder makes ready (and checks that the zip unpacks), and take turns in it.
enable_testing()
set(windows_run ${PROJECT_SOURCE_DIR}/tests/windows/run_wine.sh ${CMAKE_BINARY_DIR} ${ORVANDEL_HOST_DIR}/layout.json)

# The download's size: 3.46 MB when this was written (the programs built for size and stripped,
# the DLLs stripped). The game, the checker, the DLLs and the game's Data come to about 3.0 MB;
# the editor and the pack launcher with the editor's pictures add 0.45 MB.
add_test(NAME windows_zip_size
  COMMAND ${CMAKE_COMMAND} -DZIP=${CMAKE_BINARY_DIR}/orvandel-windows-x86_64.zip -DLIMIT=3500000
          -P ${PROJECT_SOURCE_DIR}/tests/windows/zip_size.cmake)
set_tests_properties(windows_zip_size PROPERTIES LABELS windows TIMEOUT 30)

add_test(NAME windows_folder COMMAND ${windows_run})
set_tests_properties(windows_folder PROPERTIES LABELS windows TIMEOUT 300 FIXTURES_SETUP windows_folder
  ENVIRONMENT ORVANDEL_WINE_ONLY=none RESOURCE_LOCK wine_prefix)

# part, timeout in seconds
set(windows_parts e2e 1800 text 600 sound 600 editor 900 levels 600 installer 900 resources 300 model 300)
while(windows_parts)
  list(POP_FRONT windows_parts part timeout)
  add_test(NAME windows_${part} COMMAND ${windows_run})
  set_tests_properties(windows_${part} PROPERTIES LABELS windows TIMEOUT ${timeout}
    FIXTURES_REQUIRED windows_folder RESOURCE_LOCK wine_prefix
    ENVIRONMENT "ORVANDEL_WINE_ONLY=${part};ORVANDEL_VERSION=${PROJECT_VERSION};ORVANDEL_PUBLISHER=${CPACK_PACKAGE_VENDOR}")
endwhile()
