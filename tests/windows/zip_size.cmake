# cmake -DZIP=FILE -DLIMIT=BYTES -P zip_size.cmake: fails when the zip is missing or larger.
if(NOT EXISTS "${ZIP}")
  message(FATAL_ERROR "no ${ZIP} (cpack writes it)")
endif()
file(SIZE "${ZIP}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${ZIP} is ${size} bytes, more than ${LIMIT}")
endif()
message(STATUS "${ZIP}: ${size} bytes (at most ${LIMIT})")
