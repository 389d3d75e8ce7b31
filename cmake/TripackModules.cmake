# Builds every module of modules.txt for each host that is present.
#
#   tripack_modules(OUT_ENTRIES)   the list's FOLDER/NAME entries
#   tripack_add_modules()          the modules themselves, and beside them
#                                  the plain .m functions of index/
#
# For GNU Octave: NAME.mex in TRIPACK_MEX_DIR and NAME.oct in TRIPACK_OCT_DIR,
# each with its help file beside it; the .oct docstring is generated from that
# help file. For MATLAB (TRIPACK_WITH_MATLAB, untested here): matlab_add_mex
# with the separate-complex API into build/matlab.
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY
             CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/modules.txt")

function(tripack_modules out_entries)
  file(STRINGS "${PROJECT_SOURCE_DIR}/modules.txt" entries REGEX "^[a-z]")
  set(${out_entries} ${entries} PARENT_SCOPE)
endfunction()

# Octave resolves a module's host symbols when it loads it. Linux allows the
# symbols to stay undefined until then; Apple's linker must be told so
# (untested here).
function(tripack_octave_module name source)
  add_library(${name} MODULE "${source}")
  target_link_libraries(${name} PRIVATE tripack_layout Octave::Mex)
  tripack_warnings(${name})
  if(APPLE)
    target_link_options(${name} PRIVATE -undefined dynamic_lookup)
  endif()
endfunction()

# The index helpers are plain functions: each folder of modules gets a copy.
function(tripack_add_index_helpers)
  file(GLOB helpers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/index/*.m")
  set(folders "")
  if(OctaveMex_FOUND)
    list(APPEND folders "${TRIPACK_MEX_DIR}" "${TRIPACK_OCT_DIR}")
  endif()
  if(Matlab_FOUND)
    list(APPEND folders "${CMAKE_BINARY_DIR}/matlab")
  endif()
  foreach(helper IN LISTS helpers)
    get_filename_component(file_name "${helper}" NAME)
    foreach(folder IN LISTS folders)
      configure_file("${helper}" "${folder}/${file_name}" COPYONLY)
    endforeach()
  endforeach()
endfunction()

function(tripack_add_modules)
  tripack_add_index_helpers()
  tripack_modules(entries)
  set(help_files "")
  foreach(entry IN LISTS entries)
    list(APPEND help_files "${PROJECT_SOURCE_DIR}/${entry}.m")
  endforeach()

  if(OctaveMex_FOUND)
    set(help_header "${CMAKE_BINARY_DIR}/generated/module_help.h")
    add_custom_command(OUTPUT "${help_header}"
      COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DOUTPUT=${help_header}"
              -P "${PROJECT_SOURCE_DIR}/cmake/GenerateModuleHelp.cmake"
      DEPENDS ${help_files} "${PROJECT_SOURCE_DIR}/modules.txt"
              "${PROJECT_SOURCE_DIR}/cmake/GenerateModuleHelp.cmake"
      COMMENT "Generating the docstrings of the Octave-native modules")
    add_custom_target(tripack_module_help DEPENDS "${help_header}")
  endif()

  foreach(entry IN LISTS entries)
    get_filename_component(name "${entry}" NAME)
    set(source "${PROJECT_SOURCE_DIR}/${entry}.cpp")
    set(help "${PROJECT_SOURCE_DIR}/${entry}.m")
    set_property(GLOBAL APPEND PROPERTY TRIPACK_MODULES ${name})

    if(OctaveMex_FOUND)
      # Octave finds mexFunction only if it is exported, so the default
      # visibility stays.
      tripack_octave_module(${name} "${source}")
      set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".mex"
                            LIBRARY_OUTPUT_DIRECTORY "${TRIPACK_MEX_DIR}")
      configure_file("${help}" "${TRIPACK_MEX_DIR}/${name}.m" COPYONLY)

      tripack_octave_module(${name}_oct "${source}")
      target_compile_definitions(${name}_oct PRIVATE TRIPACK_OCTAVE_NATIVE=1)
      target_include_directories(${name}_oct PRIVATE "${CMAKE_BINARY_DIR}/generated")
      add_dependencies(${name}_oct tripack_module_help)
      set_target_properties(${name}_oct PROPERTIES PREFIX "" SUFFIX ".oct" OUTPUT_NAME ${name}
                            LIBRARY_OUTPUT_DIRECTORY "${TRIPACK_OCT_DIR}")
      configure_file("${help}" "${TRIPACK_OCT_DIR}/${name}.m" COPYONLY)
    endif()

    if(Matlab_FOUND)
      matlab_add_mex(NAME ${name}_matlab MODULE SRC "${source}" OUTPUT_NAME ${name}
                     LINK_TO tripack_layout R2017b)
      set_target_properties(${name}_matlab PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/matlab")
      configure_file("${help}" "${CMAKE_BINARY_DIR}/matlab/${name}.m" COPYONLY)
    endif()
  endforeach()
endfunction()
