# Reads functions.txt, the one list of the package's functions, for the
# project and for cmake -P scripts alike:
#
#   tripack_read_functions(SOURCE_DIR)
#
# sets TRIPACK_FUNCTIONS (every function, in the list's order),
# TRIPACK_GATEWAYS (the compiled modules), TRIPACK_M_FUNCTIONS (the plain .m
# functions), TRIPACK_CATEGORIES (the INDEX sections, in the list's
# order) and, for each function NAME, TRIPACK_LINKS_<NAME> and
# TRIPACK_CATEGORY_<NAME>. It refuses a line of another shape, or whose LINKS
# is none of TRIPACK_LINK_SETS.
#
# Run as a script, cmake -DSOURCE_DIR=... -P TripackFunctions.cmake reads the
# list of SOURCE_DIR: it fails where a build would refuse that list.
set(TRIPACK_LINK_SETS - lapack)
macro(tripack_read_functions source_dir)
  file(STRINGS "${source_dir}/functions.txt" tripack_lines REGEX "^[a-z]")
  set(TRIPACK_FUNCTIONS "")
  set(TRIPACK_GATEWAYS "")
  set(TRIPACK_M_FUNCTIONS "")
  set(TRIPACK_CATEGORIES "")
  foreach(tripack_line IN LISTS tripack_lines)
    if(NOT tripack_line MATCHES "^([a-z0-9_]+)[ \t]+(gateway|m)[ \t]+([^ \t]+)[ \t]+(.+)$")
      message(FATAL_ERROR "functions.txt: expected NAME KIND LINKS CATEGORY, got: ${tripack_line}")
    endif()
    set(tripack_name "${CMAKE_MATCH_1}")
    list(APPEND TRIPACK_FUNCTIONS "${tripack_name}")
    if(CMAKE_MATCH_2 STREQUAL "gateway")
      list(APPEND TRIPACK_GATEWAYS "${tripack_name}")
    else()
      list(APPEND TRIPACK_M_FUNCTIONS "${tripack_name}")
    endif()
    set(TRIPACK_LINKS_${tripack_name} "${CMAKE_MATCH_3}")
    list(FIND TRIPACK_LINK_SETS "${CMAKE_MATCH_3}" tripack_found)
    if(tripack_found EQUAL -1)
      list(JOIN TRIPACK_LINK_SETS " or " tripack_link_sets)
      message(FATAL_ERROR "functions.txt: expected LINKS ${tripack_link_sets} for ${tripack_name}, got ${CMAKE_MATCH_3}")
    endif()
    string(STRIP "${CMAKE_MATCH_4}" TRIPACK_CATEGORY_${tripack_name})
    list(FIND TRIPACK_CATEGORIES "${TRIPACK_CATEGORY_${tripack_name}}" tripack_found)
    if(tripack_found EQUAL -1)
      list(APPEND TRIPACK_CATEGORIES "${TRIPACK_CATEGORY_${tripack_name}}")
    endif()
  endforeach()
endmacro()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tripack_read_functions("${SOURCE_DIR}")
endif()
