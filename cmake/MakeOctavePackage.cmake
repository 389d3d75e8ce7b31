# Lays out and archives the Octave package: cmake -P with SOURCE_DIR,
# OUTPUT_DIR, VERSION and RELEASE_DATE set. The package builds its modules
# as Octave-native .oct files (src/Makefile); their docstrings are generated
# here, so building the package needs nothing but mkoctfile.
set(PROJECT_VERSION "${VERSION}")
set(TRIPACK_RELEASE_DATE "${RELEASE_DATE}")
set(package_name "tripack-${VERSION}")
set(stage "${OUTPUT_DIR}/package-stage")
set(top "${stage}/${package_name}")

file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${top}/src/help" "${top}/inst")
configure_file("${SOURCE_DIR}/octave-package/DESCRIPTION.in" "${top}/DESCRIPTION" @ONLY)
file(COPY "${SOURCE_DIR}/octave-package/INDEX" "${SOURCE_DIR}/octave-package/NEWS"
          "${SOURCE_DIR}/COPYING" DESTINATION "${top}")
file(GLOB headers "${SOURCE_DIR}/common/*.h" "${SOURCE_DIR}/pack/*.h" "${SOURCE_DIR}/unpack/*.h")
file(COPY "${SOURCE_DIR}/octave-package/Makefile" "${SOURCE_DIR}/modules.txt" ${headers}
     DESTINATION "${top}/src")
file(STRINGS "${SOURCE_DIR}/modules.txt" entries REGEX "^[a-z]")
foreach(entry IN LISTS entries)
  file(COPY "${SOURCE_DIR}/${entry}.cpp" DESTINATION "${top}/src")
  file(COPY "${SOURCE_DIR}/${entry}.m" DESTINATION "${top}/src/help")
endforeach()
file(GLOB index_helpers "${SOURCE_DIR}/index/*.m")
file(COPY ${index_helpers} DESTINATION "${top}/inst")
set(OUTPUT "${top}/src/module_help.h")
include("${CMAKE_CURRENT_LIST_DIR}/GenerateModuleHelp.cmake")

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${OUTPUT_DIR}/${package_name}.tar.gz" "${package_name}"
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not archive ${package_name}")
endif()
