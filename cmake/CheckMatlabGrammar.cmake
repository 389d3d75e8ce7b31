# Checks that .m files parse as MATLAB, with miss_hit's mh_style. Run by
# ctest as
#   cmake -DPYTHON=<python3> -DMISS_HIT_DIR=<folder of mh_style> -P CheckMatlabGrammar.cmake FILE...
# Prints a line that the test takes as "skipped" when the tool or Python is
# missing; fails when a file does not parse.
set(files "")
set(after_script FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 1 ${last})
  set(argument "${CMAKE_ARGV${index}}")
  if(after_script)
    list(APPEND files "${argument}")
  elseif(argument STREQUAL "-P")
    math(EXPR script_index "${index} + 1")
  elseif(DEFINED script_index AND index EQUAL script_index)
    set(after_script TRUE)
  endif()
endforeach()

if(NOT files)
  message(FATAL_ERROR "expected .m files to check, got none")
endif()
if(NOT MISS_HIT_DIR)
  message("MATLAB grammar check skipped: miss_hit's mh_style was not found beside the checkout "
          "(../shared/tools/miss_hit); configure with -DTRIPACK_MISS_HIT_DIR=<its folder> to run it")
  return()
endif()
if(NOT EXISTS "${MISS_HIT_DIR}/mh_style")
  message("MATLAB grammar check skipped: no mh_style in ${MISS_HIT_DIR} (TRIPACK_MISS_HIT_DIR)")
  return()
endif()
if(NOT PYTHON)
  message("MATLAB grammar check skipped: no Python 3 interpreter was found")
  return()
endif()

execute_process(
  COMMAND "${PYTHON}" "${MISS_HIT_DIR}/mh_style" --no-style --ignore-config --matlab latest ${files}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "expected every file to parse as MATLAB, but mh_style found errors (status ${status})")
endif()
