# CTest for the page (label web): the fixture `web_site` checks the built site and composes
# the expected frames (tests/web/run_web.sh's prepare part); then the game's page in headless
# Chromium, the same in headless Firefox ESR and the editor's page, a test each. They take
# turns (RESOURCE_LOCK): each judges frame timing in a browser of its own.
set(web_run ${PROJECT_SOURCE_DIR}/tests/web/run_web.sh)
add_test(NAME web_site COMMAND ${CMAKE_COMMAND} -E env ORVANDEL_WEB_ONLY=prepare ${web_run} ${PROJECT_BINARY_DIR})
set_tests_properties(web_site PROPERTIES FIXTURES_SETUP web_site LABELS web TIMEOUT 600)
foreach(part chromium firefox editor)
  add_test(NAME web_${part} COMMAND ${CMAKE_COMMAND} -E env ORVANDEL_WEB_ONLY=${part} ${web_run} ${PROJECT_BINARY_DIR})
  set_tests_properties(web_${part} PROPERTIES FIXTURES_REQUIRED web_site LABELS web TIMEOUT 1200 RESOURCE_LOCK browser)
endforeach()
