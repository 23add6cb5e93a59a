# Which SDL, SDL_image, SDL_mixer and libmpg123 the fuzz build finds: the system's, or the ones
# fuzz/build_libs.sh built with the fuzzer's coverage and AddressSanitizer, so that the fuzzers
# see inside them too. Included before cmake/libraries.cmake looks for the libraries.
#
#   ORVANDEL_FUZZ_LIBS_PREFIX   the prefix that fuzz/build_libs.sh prints; empty: the system's
set(ORVANDEL_FUZZ_LIBS_PREFIX "" CACHE PATH
  "Prefix of the instrumented SDL, SDL_image, SDL_mixer and libmpg123 (fuzz/build_libs.sh prints it); empty: the system's")

# pkg_check_modules keeps what it found in the cache: when the prefix changes, it looks again.
set(fuzz_library_modules SDL SDL_IMAGE SDL_MIXER MPG123 SYN123)   # the names cmake/libraries.cmake gives them
if(NOT "${ORVANDEL_FUZZ_LIBS_PREFIX}" STREQUAL "${ORVANDEL_FUZZ_LIBS_PREFIX_FOUND}")
  get_cmake_property(cached CACHE_VARIABLES)
  foreach(module ${fuzz_library_modules})
    unset(__pkg_config_checked_${module} CACHE)
    foreach(variable ${cached})
      if(variable MATCHES "^pkgcfg_lib_${module}_")
        unset(${variable} CACHE)
      endif()
    endforeach()
  endforeach()
  set(ORVANDEL_FUZZ_LIBS_PREFIX_FOUND "${ORVANDEL_FUZZ_LIBS_PREFIX}" CACHE INTERNAL "the prefix the libraries were last looked for in")
endif()

if(ORVANDEL_FUZZ_LIBS_PREFIX)
  set(fuzz_pkgconfig ${ORVANDEL_FUZZ_LIBS_PREFIX}/lib/pkgconfig)
  foreach(pc sdl SDL_image SDL_mixer libmpg123 libsyn123)
    if(NOT EXISTS ${fuzz_pkgconfig}/${pc}.pc)
      message(FATAL_ERROR "ORVANDEL_FUZZ_LIBS_PREFIX: ${fuzz_pkgconfig}/${pc}.pc is missing (run fuzz/build_libs.sh)")
    endif()
  endforeach()
  # Looked for there first; the libraries are static, so their own dependencies come too.
  if(DEFINED ENV{PKG_CONFIG_PATH} AND NOT "$ENV{PKG_CONFIG_PATH}" STREQUAL "")
    set(ENV{PKG_CONFIG_PATH} "${fuzz_pkgconfig}:$ENV{PKG_CONFIG_PATH}")
  else()
    set(ENV{PKG_CONFIG_PATH} "${fuzz_pkgconfig}")
  endif()
  set(PKG_CONFIG_ARGN --static)
  message(STATUS "Fuzz build: SDL, SDL_image, SDL_mixer and libmpg123 instrumented, from ${ORVANDEL_FUZZ_LIBS_PREFIX}")
else()
  message(STATUS "Fuzz build: the system's SDL, SDL_image, SDL_mixer and libmpg123 (no coverage inside them)")
endif()
