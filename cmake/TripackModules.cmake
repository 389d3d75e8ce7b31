# Builds one gateway source as a module for each host that is present.
#
#   tripack_add_module(NAME SOURCE BITS HELP)
#
# For GNU Octave: NAME.mex in TRIPACK_MODULE_DIR with HELP copied beside it.
# For MATLAB (untested here): matlab_add_mex with the separate-complex API.
# BITS (32 or 64) selects the element type the source is built for.
function(tripack_add_module name source bits help)
  set(definitions TRIPACK_ELEMENT_BITS=${bits})
  set_property(GLOBAL APPEND PROPERTY TRIPACK_MODULES ${name})

  if(OctaveMex_FOUND)
    add_library(${name} MODULE "${source}")
    target_link_libraries(${name} PRIVATE tripack_layout Octave::Mex)
    target_compile_definitions(${name} PRIVATE ${definitions})
    tripack_warnings(${name})
    # Octave finds mexFunction only if it is exported, so the default
    # visibility stays.
    set_target_properties(${name} PROPERTIES
      PREFIX "" SUFFIX ".mex"
      LIBRARY_OUTPUT_DIRECTORY "${TRIPACK_MODULE_DIR}")
    configure_file("${CMAKE_CURRENT_SOURCE_DIR}/${help}" "${TRIPACK_MODULE_DIR}/${name}.m" COPYONLY)
  endif()

  if(Matlab_FOUND)
    matlab_add_mex(NAME ${name}_matlab MODULE SRC "${source}" OUTPUT_NAME ${name}
                   LINK_TO tripack_layout R2017b)
    target_compile_definitions(${name}_matlab PRIVATE ${definitions})
    set_target_properties(${name}_matlab PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/matlab")
    configure_file("${CMAKE_CURRENT_SOURCE_DIR}/${help}" "${CMAKE_BINARY_DIR}/matlab/${name}.m" COPYONLY)
  endif()
endfunction()
