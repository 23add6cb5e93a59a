# The Windows programs' resources: their icon, version information and manifest.
#
#   orvandel_windows_resources(TARGET DESCRIPTION)
#
# compiles packaging/windows/program.rc.in, filled in for TARGET, into the program:
# - icon 1, the file that the variable ORVANDEL_WINDOWS_ICON names (set by platform_windows.cmake;
#   a native build writes it as packaging/icons/orvandel.ico); when it is empty the programs have no icon, and configure says so.
#   The programs depend on the file: one that this build makes (a native build inside it) must be
#   a declared output or byproduct of the step that makes it, else the build stops at its name;
# - the version information: the project's version, DESCRIPTION as the file's description, the
#   program's names, "Orvandel" as the product and the copyright line of LICENSE;
# - the manifest packaging/windows/orvandel.manifest (RT_MANIFEST 1): run as the invoker, the
#   Windows versions it knows, and not DPI aware, so that Windows scales the 640x480 window.
enable_language(RC)

# The holder and year of the copyright, as LICENSE says them.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE orvandel_copyright_line REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT orvandel_copyright_line MATCHES "^Copyright \\([cC]\\) [0-9, -]+ (.+)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" for the programs' version information")
endif()
set(ORVANDEL_RC_COMPANY ${CMAKE_MATCH_1})
set(ORVANDEL_RC_COPYRIGHT ${orvandel_copyright_line})

# FILEVERSION takes four numbers; a part the project's version leaves out is 0.
set(ORVANDEL_RC_VERSION_COMMAS "")
foreach(part MAJOR MINOR PATCH TWEAK)
  set(number ${PROJECT_VERSION_${part}})
  if(number STREQUAL "")
    set(number 0)
  endif()
  list(APPEND ORVANDEL_RC_VERSION_COMMAS ${number})
endforeach()
string(REPLACE ";" "," ORVANDEL_RC_VERSION_COMMAS "${ORVANDEL_RC_VERSION_COMMAS}")

if(ORVANDEL_WINDOWS_ICON AND NOT EXISTS ${ORVANDEL_WINDOWS_ICON})
  message(STATUS "Windows programs' icon: ${ORVANDEL_WINDOWS_ICON} (not there yet: the build must make it)")
elseif(ORVANDEL_WINDOWS_ICON)
  message(STATUS "Windows programs' icon: ${ORVANDEL_WINDOWS_ICON}")
else()
  message(STATUS "Windows programs' icon: none (ORVANDEL_WINDOWS_ICON is not set)")
endif()

# TEXT as the inside of a resource script's string: backslashes and double quotes escaped.
function(orvandel_rc_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\"\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(orvandel_windows_resources target description)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  orvandel_rc_string(ORVANDEL_RC_DESCRIPTION "${description}")
  orvandel_rc_string(ORVANDEL_RC_INTERNAL_NAME "${output_name}")
  orvandel_rc_string(ORVANDEL_RC_FILE_NAME "${output_name}${CMAKE_EXECUTABLE_SUFFIX}")
  orvandel_rc_string(ORVANDEL_RC_COMPANY "${ORVANDEL_RC_COMPANY}")
  orvandel_rc_string(ORVANDEL_RC_COPYRIGHT "${ORVANDEL_RC_COPYRIGHT}")
  set(manifest ${PROJECT_SOURCE_DIR}/packaging/windows/orvandel.manifest)
  orvandel_rc_string(ORVANDEL_RC_MANIFEST "${manifest}")
  set(depends ${manifest})
  if(ORVANDEL_WINDOWS_ICON)
    orvandel_rc_string(icon "${ORVANDEL_WINDOWS_ICON}")
    set(ORVANDEL_RC_ICON "1 ICON \"${icon}\"")
    list(APPEND depends ${ORVANDEL_WINDOWS_ICON})
  else()
    set(ORVANDEL_RC_ICON "// no icon: ORVANDEL_WINDOWS_ICON was not set")
  endif()
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # A new icon or manifest compiles the script again (they are read by windres, not included).
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()

# The probe that reads a program's resources back under Wine (tests/windows/resources_check.py):
# a console program on Windows' own version and resource calls.
add_executable(orvandel-resource-probe tests/windows/resource_probe.cpp)
target_compile_options(orvandel-resource-probe PRIVATE -municode)
target_link_options(orvandel-resource-probe PRIVATE -municode -static)
target_link_libraries(orvandel-resource-probe PRIVATE version)
set_target_properties(orvandel-resource-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
