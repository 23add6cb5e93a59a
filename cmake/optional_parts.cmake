# What the optional parts need, looked for quietly: each result is the default of its option in
# CMakeLists.txt, and the part itself says what is missing when it is asked for without it.
#
#   ORVANDEL_CONTENT_TOOLS_FOUND  the content generator's SDL_ttf, lame and the four DejaVu faces
#                                 (ORVANDEL_LAME, ORVANDEL_FONT_SANS, ..._SANS_BOLD, ..._SERIF,
#                                 ..._SERIF_BOLD; ORVANDEL_CONTENT_TOOLS_MISSING lists the rest)
#   ORVANDEL_BENCHMARK_FOUND      Google Benchmark
#   ORVANDEL_LIBFUZZER_FOUND      a clang that links libFuzzer targets

set(ORVANDEL_CONTENT_TOOLS_MISSING "")
pkg_check_modules(SDL_TTF QUIET IMPORTED_TARGET SDL_ttf)
if(NOT SDL_TTF_FOUND)
  list(APPEND ORVANDEL_CONTENT_TOOLS_MISSING "SDL_ttf (libsdl-ttf2.0-dev)")
endif()

# The DejaVu faces (Debian's fonts-dejavu-core), found once.
set(ORVANDEL_FONT_HINTS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF /usr/share/fonts/dejavu
                        /usr/local/share/fonts/truetype/dejavu)
foreach(face Sans Sans-Bold Serif Serif-Bold)
  string(TOUPPER "${face}" face_var)
  string(REPLACE "-" "_" face_var "${face_var}")
  find_file(ORVANDEL_FONT_${face_var} DejaVu${face}.ttf HINTS ${ORVANDEL_FONT_HINTS})
  if(NOT ORVANDEL_FONT_${face_var})
    # Ask fontconfig where the face lives, when it is installed somewhere else.
    string(REPLACE "-" ":style=" pattern "DejaVu ${face}")
    execute_process(COMMAND fc-match -f "%{file}" "${pattern}" OUTPUT_VARIABLE found ERROR_QUIET)
    if(found MATCHES "DejaVu${face}\\.ttf$")
      set(ORVANDEL_FONT_${face_var} "${found}" CACHE FILEPATH "DejaVu ${face}" FORCE)
    else()
      list(APPEND ORVANDEL_CONTENT_TOOLS_MISSING "DejaVu${face}.ttf (fonts-dejavu-core)")
    endif()
  endif()
endforeach()

find_program(ORVANDEL_LAME lame)
if(NOT ORVANDEL_LAME)
  list(APPEND ORVANDEL_CONTENT_TOOLS_MISSING "lame (it encodes the theme music)")
endif()

if(ORVANDEL_CONTENT_TOOLS_MISSING)
  set(ORVANDEL_CONTENT_TOOLS_FOUND OFF)
else()
  set(ORVANDEL_CONTENT_TOOLS_FOUND ON)
endif()

find_package(benchmark QUIET)
set(ORVANDEL_BENCHMARK_FOUND ${benchmark_FOUND})

set(ORVANDEL_LIBFUZZER_FOUND OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]] ORVANDEL_LINKS_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_QUIET)
  set(ORVANDEL_LIBFUZZER_FOUND ${ORVANDEL_LINKS_LIBFUZZER})
endif()
