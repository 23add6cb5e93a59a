# The suites that run the built programs as a player or an installer would, each a CTest test
# with a label (ctest -L e2e) and a timeout. Each suite's script also runs by hand; its exit
# status is the test's verdict.
set(orvandel_repo ${PROJECT_SOURCE_DIR})
set(orvandel_build ${PROJECT_BINARY_DIR})

# End-to-end: the real game and editor in a real X window, one test a scenario
# (tests/e2e/scenarios.txt, and the editor's run), on one Xvfb that the fixture `xvfb` starts
# before them and stops after them. They run alone (RUN_SERIAL): they judge frame timing, which
# the unit tests' load beside them would spoil, and they share the display's pointer and focus.
set(xvfb_state ${orvandel_build}/e2e-xvfb)
add_test(NAME e2e_xvfb_start COMMAND ${orvandel_repo}/tests/e2e/xvfb_fixture.sh start ${xvfb_state})
add_test(NAME e2e_xvfb_stop COMMAND ${orvandel_repo}/tests/e2e/xvfb_fixture.sh stop ${xvfb_state})
set_tests_properties(e2e_xvfb_start PROPERTIES FIXTURES_SETUP xvfb LABELS e2e TIMEOUT 60)
set_tests_properties(e2e_xvfb_stop PROPERTIES FIXTURES_CLEANUP xvfb LABELS e2e TIMEOUT 60)
file(STRINGS ${orvandel_repo}/tests/e2e/scenarios.txt e2e_scenarios REGEX "^[a-z_]+$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${orvandel_repo}/tests/e2e/scenarios.txt)
foreach(scenario ${e2e_scenarios} editor)
  add_test(NAME e2e_${scenario}
           COMMAND ${orvandel_repo}/tests/e2e/xvfb_fixture.sh run ${xvfb_state}
                   ${CMAKE_COMMAND} -E env ORVANDEL_E2E_ONLY=${scenario}
                   ORVANDEL_E2E_SHOTS=${orvandel_build}/e2e-shots/${scenario}
                   ${orvandel_repo}/tests/e2e/run_e2e.sh ${orvandel_build})
  set_tests_properties(e2e_${scenario} PROPERTIES LABELS e2e TIMEOUT 600 FIXTURES_REQUIRED xvfb
                                                  RESOURCE_LOCK xvfb RUN_SERIAL ON)
endforeach()

# Valgrind memcheck of a scripted whole game and of the bad-content tables.
add_test(NAME valgrind_memcheck COMMAND ${orvandel_repo}/tests/valgrind/run_memcheck.sh ${orvandel_build})
set_tests_properties(valgrind_memcheck PROPERTIES LABELS valgrind TIMEOUT 1800)

# The Debian package built, checked, installed, played and removed (needs root), and the
# launcher's checks on a plain `cmake --install` of this build (no root). Both install from
# this build folder (its install manifest), so they take turns.
add_test(NAME package_deb COMMAND ${orvandel_repo}/packaging/test_deb.sh ${orvandel_build})
set(launcher_prefix ${orvandel_build}/launcher-install)
add_test(NAME package_launcher
         COMMAND sh -c "rm -rf \"$1\" && \"$2\" --install \"$3\" --prefix \"$1\" >/dev/null && exec \"$4\" \"$1/games/orvandel\""
                 sh ${launcher_prefix} ${CMAKE_COMMAND} ${orvandel_build} ${orvandel_repo}/packaging/test_launcher.sh)
set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 1800 RESOURCE_LOCK package_install RUN_SERIAL ON)
set_tests_properties(package_launcher PROPERTIES LABELS package TIMEOUT 900 RESOURCE_LOCK package_install)

# Every shell script of the tree through shellcheck.
add_test(NAME lint_shellcheck COMMAND ${orvandel_repo}/scripts/shellcheck.sh)
set_tests_properties(lint_shellcheck PROPERTIES LABELS lint TIMEOUT 300)

# The summary that scripts/test.sh prints from the JUnit files.
add_test(NAME scripts_test_summary COMMAND python3 ${orvandel_repo}/tests/scripts/test_summary_test.py)
set_tests_properties(scripts_test_summary PROPERTIES LABELS unit TIMEOUT 60)
