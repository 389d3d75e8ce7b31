# Lays out and archives the Octave package: cmake -P with SOURCE_DIR,
# OUTPUT_DIR, VERSION and RELEASE_DATE set.
set(PROJECT_VERSION "${VERSION}")
set(TRIPACK_RELEASE_DATE "${RELEASE_DATE}")
set(name "tripack-${VERSION}")
set(stage "${OUTPUT_DIR}/package-stage")
set(top "${stage}/${name}")

file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${top}/src" "${top}/inst")
configure_file("${SOURCE_DIR}/octave-package/DESCRIPTION.in" "${top}/DESCRIPTION" @ONLY)
file(COPY "${SOURCE_DIR}/octave-package/INDEX" "${SOURCE_DIR}/octave-package/NEWS"
          "${SOURCE_DIR}/COPYING" DESTINATION "${top}")
file(GLOB headers "${SOURCE_DIR}/common/*.h" "${SOURCE_DIR}/pack/*.h" "${SOURCE_DIR}/unpack/*.h")
file(COPY "${SOURCE_DIR}/octave-package/Makefile" ${headers}
          "${SOURCE_DIR}/pack/tripack.cpp" "${SOURCE_DIR}/unpack/triunpack.cpp"
     DESTINATION "${top}/src")
file(COPY "${SOURCE_DIR}/pack/tripack32.m" "${SOURCE_DIR}/pack/tripack64.m"
          "${SOURCE_DIR}/unpack/triunpack32.m" "${SOURCE_DIR}/unpack/triunpack64.m"
     DESTINATION "${top}/inst")

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${OUTPUT_DIR}/${name}.tar.gz" "${name}"
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not archive ${name}")
endif()
