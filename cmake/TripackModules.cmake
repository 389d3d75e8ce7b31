# Builds every compiled module of functions.txt for each host that is
# present.
#
#   tripack_add_modules()          the modules themselves, and beside them
#                                  the plain .m functions with their private/
#                                  folder
#
# For GNU Octave: NAME.mex in TRIPACK_MEX_DIR and NAME.oct in TRIPACK_OCT_DIR,
# each with its help file beside it; the .oct docstring is generated from that
# help file. For MATLAB (TRIPACK_WITH_MATLAB, untested here): matlab_add_mex
# with the separate-complex API into build/matlab. Each module links what its
# LINKS asks for of its host's libraries.
include(TripackFunctions)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY
             CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/functions.txt")
tripack_read_functions("${PROJECT_SOURCE_DIR}")
set(TRIPACK_MODULE_SOURCE_DIR "${PROJECT_SOURCE_DIR}/src/modules")
# A build whose tests run on one of Octave's two bindings (the portable
# kernels' build) leaves the other out.
set(TRIPACK_OCTAVE_BINDINGS mex oct CACHE STRING "The Octave bindings to build: mex, oct, or both")

# Octave resolves a module's host symbols when it loads it. Linux allows the
# symbols to stay undefined until then; Apple's linker must be told so
# (untested here).
function(tripack_octave_module name source)
  add_library(${name} MODULE "${source}")
  target_link_libraries(${name} PRIVATE tripack_kernels Octave::Mex)
  tripack_warnings(${name})
  if(APPLE)
    target_link_options(${name} PRIVATE -undefined dynamic_lookup)
  endif()
endfunction()

# The plain functions, and the private functions they share: each folder of
# modules gets a copy.
function(tripack_add_m_functions)
  file(GLOB private_functions CONFIGURE_DEPENDS "${TRIPACK_MODULE_SOURCE_DIR}/private/*.m")
  set(folders "")
  if(OctaveMex_FOUND AND mex IN_LIST TRIPACK_OCTAVE_BINDINGS)
    list(APPEND folders "${TRIPACK_MEX_DIR}")
  endif()
  if(OctaveMex_FOUND AND oct IN_LIST TRIPACK_OCTAVE_BINDINGS)
    list(APPEND folders "${TRIPACK_OCT_DIR}")
  endif()
  if(Matlab_FOUND)
    list(APPEND folders "${CMAKE_BINARY_DIR}/matlab")
  endif()
  foreach(folder IN LISTS folders)
    foreach(name IN LISTS TRIPACK_M_FUNCTIONS)
      configure_file("${TRIPACK_MODULE_SOURCE_DIR}/${name}.m" "${folder}/${name}.m" COPYONLY)
    endforeach()
    foreach(private_function IN LISTS private_functions)
      get_filename_component(file_name "${private_function}" NAME)
      configure_file("${private_function}" "${folder}/private/${file_name}" COPYONLY)
    endforeach()
  endforeach()
endfunction()

# LINKS lapack: the LAPACK and BLAS the host itself links, so that the
# module's calls join the host's own library.
function(tripack_link_host_libraries target name host_lapack)
  if(TRIPACK_LINKS_${name} STREQUAL "lapack")
    target_link_libraries(${target} PRIVATE ${host_lapack})
  endif()
endfunction()

# MATLAB's own LAPACK and BLAS (untested here), which take 64-bit integers.
function(tripack_matlab_lapack)
  find_library(TRIPACK_MATLAB_LAPACK NAMES mwlapack libmwlapack
               PATHS "${Matlab_EXTERN_LIBRARY_DIR}" "${Matlab_BINARIES_DIR}")
  find_library(TRIPACK_MATLAB_BLAS NAMES mwblas libmwblas
               PATHS "${Matlab_EXTERN_LIBRARY_DIR}" "${Matlab_BINARIES_DIR}")
  add_library(tripack_matlab_lapack INTERFACE)
  target_link_libraries(tripack_matlab_lapack INTERFACE "${TRIPACK_MATLAB_LAPACK}" "${TRIPACK_MATLAB_BLAS}")
  target_compile_definitions(tripack_matlab_lapack INTERFACE TRIPACK_FORTRAN_INT64=1)
endfunction()

function(tripack_add_modules)
  tripack_add_m_functions()
  set(help_files "")
  set(first_oct_module "")
  foreach(name IN LISTS TRIPACK_GATEWAYS)
    list(APPEND help_files "${TRIPACK_MODULE_SOURCE_DIR}/${name}.m")
  endforeach()

  if(OctaveMex_FOUND)
    set(help_header "${CMAKE_BINARY_DIR}/generated/module_help.h")
    add_custom_command(OUTPUT "${help_header}"
      COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DOUTPUT=${help_header}"
              -P "${PROJECT_SOURCE_DIR}/cmake/GenerateModuleHelp.cmake"
      DEPENDS ${help_files} "${PROJECT_SOURCE_DIR}/functions.txt"
              "${PROJECT_SOURCE_DIR}/cmake/TripackFunctions.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/GenerateModuleHelp.cmake"
      COMMENT "Generating the docstrings of the Octave-native modules")
    add_custom_target(tripack_module_help DEPENDS "${help_header}")
  endif()

  if(Matlab_FOUND)
    tripack_matlab_lapack()
  endif()
  foreach(name IN LISTS TRIPACK_GATEWAYS)
    set(source "${TRIPACK_MODULE_SOURCE_DIR}/${name}.cpp")
    set(help "${TRIPACK_MODULE_SOURCE_DIR}/${name}.m")

    if(OctaveMex_FOUND AND mex IN_LIST TRIPACK_OCTAVE_BINDINGS)
      # Octave finds mexFunction only if it is exported, so the default
      # visibility stays.
      tripack_octave_module(${name} "${source}")
      tripack_link_host_libraries(${name} ${name} Octave::Lapack)
      set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".mex"
                            LIBRARY_OUTPUT_DIRECTORY "${TRIPACK_MEX_DIR}")
      configure_file("${help}" "${TRIPACK_MEX_DIR}/${name}.m" COPYONLY)
    endif()
    if(OctaveMex_FOUND AND oct IN_LIST TRIPACK_OCTAVE_BINDINGS)
      tripack_octave_module(${name}_oct "${source}")
      tripack_link_host_libraries(${name}_oct ${name} Octave::Lapack)
      target_compile_definitions(${name}_oct PRIVATE TRIPACK_OCTAVE_NATIVE=1)
      target_include_directories(${name}_oct PRIVATE "${CMAKE_BINARY_DIR}/generated")
      add_dependencies(${name}_oct tripack_module_help)
      # Octave's headers, parsed once for all the native modules, which share
      # their flags (no per-module export symbol, which no module uses),
      # instead of once for each.
      set_target_properties(${name}_oct PROPERTIES DEFINE_SYMBOL "")
      if(NOT first_oct_module)
        set(first_oct_module ${name}_oct)
        target_precompile_headers(${name}_oct PRIVATE <octave/f77-fcn.h> <octave/oct.h>)
      else()
        target_precompile_headers(${name}_oct REUSE_FROM ${first_oct_module})
      endif()
      set_target_properties(${name}_oct PROPERTIES PREFIX "" SUFFIX ".oct" OUTPUT_NAME ${name}
                            LIBRARY_OUTPUT_DIRECTORY "${TRIPACK_OCT_DIR}")
      configure_file("${help}" "${TRIPACK_OCT_DIR}/${name}.m" COPYONLY)
    endif()

    if(Matlab_FOUND)
      matlab_add_mex(NAME ${name}_matlab MODULE SRC "${source}" OUTPUT_NAME ${name}
                     LINK_TO tripack_kernels R2017b)
      tripack_link_host_libraries(${name}_matlab ${name} tripack_matlab_lapack)
      # MATLAB's LAPACK and BLAS count in 64-bit integers.
      target_compile_definitions(${name}_matlab PRIVATE TRIPACK_FORTRAN_INT64=1)
      set_target_properties(${name}_matlab PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/matlab")
      configure_file("${help}" "${CMAKE_BINARY_DIR}/matlab/${name}.m" COPYONLY)
    endif()
  endforeach()
endfunction()
