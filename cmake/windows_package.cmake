# What the Windows zip and installer hold, as install() rules, and CPack's two generators:
# ZIP (orvandel-windows-x86_64.zip, everything in its Orvandel folder) and NSIS
# (orvandel-setup.exe, from our own script packaging/windows/NSIS.template.in).
#
#   Orvandel/orvandel.exe, orvandel-editor.exe, orvandel-levels.exe, orvandel-check-level.exe
#   Orvandel/*.dll            the DLLs those programs need that Windows does not bring, under
#                             lower-case names (sdl.dll: Windows finds a DLL whatever its case)
#   Orvandel/Data/            the generated content
#   Orvandel/README.txt       with the version filled in
#   Orvandel/licences/        every linked library's notice, Orvandel's own licence and the
#                             content's credits
#
# The programs are stripped on the way in (CPACK_STRIP_FILES), the DLLs are stripped in the
# cross prefix; the text files get CR LF, which Windows' own programs read.
set(windows_programs orvandel orvandel-editor orvandel-levels orvandel-check-level)
# Strip writes the time into a program's header unless SOURCE_DATE_EPOCH gives one: none (0,
# as the linker writes, platform_windows.cmake), so that the zip and the installer hold the
# same bytes, and a build again the same.
install(CODE "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} 0)
endif()")
install(TARGETS ${windows_programs} RUNTIME_DEPENDENCY_SET orvandel_windows_dlls RUNTIME DESTINATION .)

# The DLLs come from the cross prefix and the MinGW runtime; objdump of the cross binutils
# reads their imports, as the host's would not know PE files. Windows' own DLLs stay out.
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${CMAKE_OBJDUMP}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
  OUTPUT_VARIABLE windows_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(windows_libgcc_dir "${windows_libgcc}" DIRECTORY)
# CMake looks the imports up by their lower-case names, which a Linux folder does not find
# for SDL.dll: the prefix's DLLs (stripped by scripts/windows-libs.sh) are searched in a copy
# of them under those names.
set(windows_dll_dir ${CMAKE_BINARY_DIR}/windows-dlls)
file(REMOVE_RECURSE ${windows_dll_dir})
file(MAKE_DIRECTORY ${windows_dll_dir})
file(GLOB windows_prefix_dlls CONFIGURE_DEPENDS ${ORVANDEL_WINDOWS_PREFIX}/bin/*.dll)
foreach(dll ${windows_prefix_dlls})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dll})
  get_filename_component(name ${dll} NAME)
  string(TOLOWER ${name} name)
  file(COPY_FILE ${dll} ${windows_dll_dir}/${name})
endforeach()
install(RUNTIME_DEPENDENCY_SET orvandel_windows_dlls DESTINATION .
  PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    "^(advapi32|comctl32|comdlg32|crypt32|dinput8?|dsound|dxgi|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|opengl32|rpcrt4|setupapi|shell32|shlwapi|ucrtbase|user32|userenv|uuid|version|winmm|ws2_32|ntdll)\\.dll$"
  POST_EXCLUDE_REGEXES "[\\/][Ww][Ii][Nn][Dd][Oo][Ww][Ss][\\/]"
  DIRECTORIES ${windows_dll_dir} /usr/${ORVANDEL_MINGW_TRIPLET}/lib ${windows_libgcc_dir})

# The Data the programs read (cmake/data_files.cmake): the game's and the editor's. The pack
# pictures stay out: the Windows launcher plays a pack with the shipped story; the touch
# pictures are the page's.
include(${PROJECT_SOURCE_DIR}/cmake/data_files.cmake)
set(windows_data_names ${ORVANDEL_DATA_GAME} ${ORVANDEL_DATA_EDITOR})
list(REMOVE_DUPLICATES windows_data_names)
orvandel_install_data(${ORVANDEL_HOST_DATA_DIR} . Unspecified ${windows_data_names})

# The text files, with CR LF (written again whenever a source or the version changes).
set(windows_text ${CMAKE_BINARY_DIR}/windows-text)
file(GLOB windows_notices CONFIGURE_DEPENDS ${ORVANDEL_WINDOWS_PREFIX}/licences/*.txt)
if(NOT windows_notices)
  message(FATAL_ERROR "${ORVANDEL_WINDOWS_PREFIX}/licences holds no notices of the libraries "
                      "(scripts/windows-libs.sh puts them there)")
endif()
function(windows_text_file source name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "@VERSION@" "${PROJECT_VERSION}" text "${text}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${windows_text}/${name} "${text}")
endfunction()
windows_text_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt README.txt)
windows_text_file(${PROJECT_SOURCE_DIR}/LICENSE licences/Orvandel.txt)
windows_text_file(${PROJECT_SOURCE_DIR}/content/CREDITS.md licences/content-credits.txt)
foreach(notice ${windows_notices})
  get_filename_component(name ${notice} NAME)
  windows_text_file(${notice} licences/${name})
endforeach()
install(FILES ${windows_text}/README.txt DESTINATION .)
install(DIRECTORY ${windows_text}/licences DESTINATION .)

# ---- CPack ----
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME Orvandel)
set(CPACK_PACKAGE_VENDOR "Orvandel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A mouse-maze game")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Orvandel)
set(CPACK_STRIP_FILES ON)
# Each generator's file name (cmake/windows_cpack.cmake.in, read by cpack for each).
set(ORVANDEL_WINDOWS_ICON_FILE ${ORVANDEL_WINDOWS_ICON})
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_cpack.cmake.in ${CMAKE_BINARY_DIR}/windows_cpack.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/windows_cpack.cmake)
# The installer: our script, found on the module path.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
set(CPACK_NSIS_COPYRIGHT "Copyright (c) 2026 Orvandel developers")
set(CPACK_NSIS_VERSION_QUAD "${PROJECT_VERSION}.0")
include(CPack)
