# The gateways as the unit tests and the fuzzer link them: each renamed
# <module>Gateway, so that one program holds all of them, and compiled
# against the test host's mex.h instead of a real host's.
#
#   tripack_add_test_gateways(TARGET OUT_OBJECT_TARGETS)
#
# adds them to TARGET and names their object libraries in OUT_OBJECT_TARGETS,
# so that callers can give them the flags of TARGET. The modules whose LINKS
# is lapack come only where the system's LAPACK is found (LAPACK::LAPACK),
# which TARGET then links.
set(TRIPACK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)

function(tripack_add_test_gateways target out_objects)
  set(objects "")
  foreach(module IN LISTS TRIPACK_GATEWAYS)
    if(TRIPACK_LINKS_${module} STREQUAL "lapack")
      if(NOT TARGET LAPACK::LAPACK)
        continue()
      endif()
      target_link_libraries(${target} PRIVATE LAPACK::LAPACK)
    endif()
    set(object ${target}_${module})
    add_library(${object} OBJECT "${TRIPACK_MODULE_SOURCE_DIR}/${module}.cpp")
    target_include_directories(${object} BEFORE PRIVATE "${PROJECT_SOURCE_DIR}/tests/host")
    target_link_libraries(${object} PRIVATE tripack_layout)
    target_compile_definitions(${object} PRIVATE
      mexFunction=${module}Gateway)
    tripack_warnings(${object})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${object}>)
    list(APPEND objects ${object})
  endforeach()
  set(${out_objects} ${objects} PARENT_SCOPE)
endfunction()
