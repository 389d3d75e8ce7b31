# Lays out and archives the Octave package: cmake -P with SOURCE_DIR,
# OUTPUT_DIR, VERSION and RELEASE_DATE set. The package builds its modules
# as Octave-native .oct files (src/Makefile) from the same layers as every
# other build; their docstrings are generated here, so building the package
# needs nothing but mkoctfile.
include("${CMAKE_CURRENT_LIST_DIR}/TripackFunctions.cmake")
tripack_read_functions("${SOURCE_DIR}")
set(PROJECT_VERSION "${VERSION}")
set(TRIPACK_RELEASE_DATE "${RELEASE_DATE}")
set(package_name "tripack-${VERSION}")
set(stage "${OUTPUT_DIR}/package-stage")
set(top "${stage}/${package_name}")
set(modules "${SOURCE_DIR}/src/modules")

file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${top}/src/help" "${top}/src/modules" "${top}/inst")
configure_file("${SOURCE_DIR}/octave-package/DESCRIPTION.in" "${top}/DESCRIPTION" @ONLY)
file(COPY "${SOURCE_DIR}/octave-package/NEWS" "${SOURCE_DIR}/COPYING" DESTINATION "${top}")
file(COPY "${SOURCE_DIR}/octave-package/Makefile" "${SOURCE_DIR}/functions.txt" DESTINATION "${top}/src")
foreach(layer IN ITEMS kernels gateway bindings lapack)
  file(COPY "${SOURCE_DIR}/src/${layer}" DESTINATION "${top}/src")
endforeach()

# The package's INDEX: each category of the list with its functions.
set(index "tripack >> Packed storage for symmetric matrices\n")
foreach(category IN LISTS TRIPACK_CATEGORIES)
  string(APPEND index "${category}\n")
  foreach(name IN LISTS TRIPACK_GATEWAYS TRIPACK_M_FUNCTIONS)
    if(TRIPACK_CATEGORY_${name} STREQUAL category)
      string(APPEND index " ${name}")
    endif()
  endforeach()
  string(APPEND index "\n")
endforeach()
file(WRITE "${top}/INDEX" "${index}")

foreach(name IN LISTS TRIPACK_GATEWAYS)
  file(COPY "${modules}/${name}.cpp" DESTINATION "${top}/src/modules")
  file(COPY "${modules}/${name}.m" DESTINATION "${top}/src/help")
endforeach()
foreach(name IN LISTS TRIPACK_M_FUNCTIONS)
  file(COPY "${modules}/${name}.m" DESTINATION "${top}/inst")
endforeach()
if(EXISTS "${modules}/private")
  file(COPY "${modules}/private" DESTINATION "${top}/inst")
endif()
set(OUTPUT "${top}/src/module_help.h")
include("${CMAKE_CURRENT_LIST_DIR}/GenerateModuleHelp.cmake")

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${OUTPUT_DIR}/${package_name}.tar.gz" "${package_name}"
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not archive ${package_name}")
endif()
