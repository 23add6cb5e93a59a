# The content of a cross build (the browser's, Windows'): the content generator and the other
# tools are host programs, so a native build of this same tree runs inside the cross build
# (native/) and makes them there. ORVANDEL_DATA_DIR points at the Data folder of an existing
# native build instead, whose tools are then used as they are.
#
#   orvandel_host_content(TARGETS target... [BYPRODUCTS file...])
#
# builds those targets of the native build as the target orvandel_host_content (BYPRODUCTS: the
# files of theirs, relative to the native build, that the cross build reads) and sets, in
# the caller's scope:
#   ORVANDEL_HOST_DIR        the native build folder (the one beside ORVANDEL_DATA_DIR when given)
#   ORVANDEL_HOST_DATA_DIR   its Data folder
#   ORVANDEL_HOST_DATA_FILES what to depend on for a step that reads the Data: the content
#                            stamp of the inner build, or the given folder's files
set(ORVANDEL_DATA_DIR "" CACHE PATH "Data folder of a native build (empty: build one in native/)")

function(orvandel_host_content)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "TARGETS;BYPRODUCTS")
  if(ORVANDEL_DATA_DIR)
    get_filename_component(host_dir ${ORVANDEL_DATA_DIR}/.. ABSOLUTE)
    set(host_data ${ORVANDEL_DATA_DIR})
    file(GLOB host_files CONFIGURE_DEPENDS ${ORVANDEL_DATA_DIR}/*)
    add_custom_target(orvandel_host_content)
  else()
    include(ExternalProject)
    if(CMAKE_GENERATOR MATCHES "Makefiles")
      # Shares the jobs of the outer make. The sub-build's makefiles are brought up to date
      # first: a target added since they were written is otherwise unknown to them.
      set(host_build $(MAKE) cmake_check_build_system COMMAND $(MAKE))
    else()
      set(host_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target)
    endif()
    set(host_dir ${CMAKE_BINARY_DIR}/native)
    set(host_data ${host_dir}/Data)
    set(host_files ${host_dir}/content.stamp)
    list(TRANSFORM arg_BYPRODUCTS PREPEND ${host_dir}/ OUTPUT_VARIABLE byproducts)
    # The native compilers, not the cross build's: the sub-build gets no toolchain file and a
    # clean environment for its compilers and pkg-config.
    ExternalProject_Add(orvandel_host_content
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${host_dir}
      CMAKE_COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=EM_CONFIG --unset=PKG_CONFIG_LIBDIR
                    --unset=PKG_CONFIG_PATH ${CMAKE_COMMAND}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DORVANDEL_TESTS=OFF -DORVANDEL_BENCH=OFF -DORVANDEL_FUZZ=OFF
                 -DORVANDEL_CONTENT=ON
      BUILD_COMMAND ${host_build} ${arg_TARGETS}
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS ${host_files} ${byproducts})
  endif()
  set(ORVANDEL_HOST_DIR ${host_dir} PARENT_SCOPE)
  set(ORVANDEL_HOST_DATA_DIR ${host_data} PARENT_SCOPE)
  set(ORVANDEL_HOST_DATA_FILES ${host_files} PARENT_SCOPE)
endfunction()
