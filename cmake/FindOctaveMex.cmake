# Finds GNU Octave's MEX development files through mkoctfile.
#
# Defines OctaveMex_FOUND, OCTAVE_CLI (the interpreter used by the tests) and
# the targets Octave::Mex, which carries the include folder, and
# Octave::Lapack, which links the LAPACK and BLAS Octave itself links. Modules
# resolve the host's symbols when Octave loads them, so Octave::Mex links
# nothing.
find_program(OCTAVE_MKOCTFILE NAMES mkoctfile)
find_program(OCTAVE_CLI NAMES octave-cli)

if(OCTAVE_MKOCTFILE)
  execute_process(COMMAND "${OCTAVE_MKOCTFILE}" -p OCTINCLUDEDIR
                  OUTPUT_VARIABLE OCTAVE_INCLUDE_DIR
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OctaveMex
  REQUIRED_VARS OCTAVE_MKOCTFILE OCTAVE_CLI OCTAVE_INCLUDE_DIR)

if(OctaveMex_FOUND AND NOT TARGET Octave::Mex)
  add_library(Octave::Mex INTERFACE IMPORTED)
  # Octave's headers include one another both with and without the octave/ prefix.
  set_target_properties(Octave::Mex PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${OCTAVE_INCLUDE_DIR};${OCTAVE_INCLUDE_DIR}/..")

  set(octave_lapack "")
  foreach(variable IN ITEMS LAPACK_LIBS BLAS_LIBS)
    execute_process(COMMAND "${OCTAVE_MKOCTFILE}" -p ${variable}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(APPEND octave_lapack ${flags})
  endforeach()
  add_library(Octave::Lapack INTERFACE IMPORTED)
  set_target_properties(Octave::Lapack PROPERTIES INTERFACE_LINK_LIBRARIES "${octave_lapack}")
endif()
