# Finds GNU Octave's MEX development files through mkoctfile.
#
# Defines OctaveMex_FOUND, OCTAVE_CLI (the interpreter used by the tests) and
# the target Octave::Mex, which carries the include folder. Modules resolve
# the host's symbols when Octave loads them, so nothing is linked.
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
endif()
