# The browser build's toolchain, found where emscripten is installed: the toolchain file that
# `emcmake cmake` would pass, so that a preset (CMakePresets.json, "web") configures the same
# build without the wrapper. EMSCRIPTEN_ROOT in the environment names the installation;
# otherwise em-config, which comes with emscripten, says where it is.
set(orvandel_emscripten_root "$ENV{EMSCRIPTEN_ROOT}")
if(NOT orvandel_emscripten_root)
  find_program(ORVANDEL_EM_CONFIG em-config)
  if(ORVANDEL_EM_CONFIG)
    execute_process(COMMAND ${ORVANDEL_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE orvandel_emscripten_root
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE em_config_status)
    if(NOT em_config_status EQUAL 0)
      set(orvandel_emscripten_root "")
    endif()
  endif()
endif()
set(orvandel_emscripten_toolchain "${orvandel_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
if(NOT orvandel_emscripten_root OR NOT EXISTS "${orvandel_emscripten_toolchain}")
  message(FATAL_ERROR "emscripten not found: install it (Debian package emscripten) or set EMSCRIPTEN_ROOT")
endif()
include("${orvandel_emscripten_toolchain}")
