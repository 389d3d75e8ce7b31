# The gateways as the unit tests and the fuzzer link them: each renamed
# <module>Gateway, so that one program holds all of them, and compiled
# against the test host's mex.h instead of a real host's.
#
#   tripack_add_test_gateways(TARGET OUT_OBJECT_TARGETS [LAPACK_TARGET])
#
# adds them to TARGET and names their object libraries in OUT_OBJECT_TARGETS,
# so that callers can give them the flags of TARGET. The modules whose LINKS
# is lapack come only with LAPACK_TARGET, the LAPACK and BLAS they then link.
# The sanitized tests' flags (ASan and UBSan) come after the build type's:
# -O1, at which the sanitizers' checks are the same and the builds take half
# the time of -O3's, while the plain build checks the -O3 code.
set(TRIPACK_SANITIZER_FLAGS -O1 -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)

function(tripack_add_test_gateways target out_objects)
  set(objects "")
  foreach(module IN LISTS TRIPACK_GATEWAYS)
    if(TRIPACK_LINKS_${module} STREQUAL "lapack")
      if(ARGC LESS 3)
        continue()
      endif()
      target_link_libraries(${target} PRIVATE ${ARGV2})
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
