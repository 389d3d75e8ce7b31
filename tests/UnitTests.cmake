# The unit tests on GoogleTest, included by tests/CMakeLists.txt where it is found.

# A test program on GoogleTest, with the project's warnings, linking the
# kernels of its flavour. A program of
# several sources parses GoogleTest's header once, as a precompiled header,
# instead of once for each; for one or two, that would cost more than it saves.
function(tripack_test_program name kernels)
  target_link_libraries(${name} PRIVATE ${kernels} GTest::gtest_main)
  get_target_property(sources ${name} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources source_count)
  if(source_count GREATER 2)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  endif()
  tripack_warnings(${name})
endfunction()

# The general kernels' tests: every layout, width and page count, on one
# thread and on several; those that start threads, and those that do not.
set(TRIPACK_THREADED_KERNEL_TESTS parallel_ranges_test.cpp pack_pages_test.cpp unpack_pages_test.cpp
  product_operands_test.cpp step_team_test.cpp)
set(TRIPACK_PAGE_KERNEL_TESTS ${TRIPACK_THREADED_KERNEL_TESTS} packed_layouts_test.cpp rfp_convert_test.cpp)

# The kernel tests allocate and free many buffers of a few megabytes each.
# By default glibc hands each one back to the kernel and faults the next one
# in page by page, which takes longer than the tests' own work; these keep
# such buffers in the heap (values that 32-bit glibc takes too; other C
# libraries, and the sanitizers' allocators, ignore them).
set(TRIPACK_TEST_MALLOC_TUNABLES
  "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=16777216:glibc.malloc.trim_threshold=1073741824")

# The tests of the gateways alone call the gateways built on their own, at
# the build type's level: their own code builds at -O1, in about half the
# time, and checks the same.
set_source_files_properties(width_named_pack_gateway_test.cpp width_named_unpack_gateway_test.cpp
  general_gateways_test.cpp size_messages_test.cpp PROPERTIES COMPILE_OPTIONS -O1)

# One unit-test program; FLAVOUR "sanitized" builds it with ASan and UBSan,
# and with the portable kernels behind the gateways, so both paths run there.
# That flavour leaves out the kernel tests: kernels_sanitized below runs them
# under the same checks for every path. It samples the row counts of the
# exhaustive order-derivation test, as every flavour does with
# TRIPACK_SAMPLED_TESTS (for builds whose tests run under QEMU or Wine).
function(tripack_add_unit_tests name flavour)
  add_executable(${name}
    packed_layout_test.cpp
    width_named_pack_gateway_test.cpp
    order_derivation_test.cpp
    width_named_unpack_gateway_test.cpp
    general_gateways_test.cpp
    size_messages_test.cpp
    host/test_host.cpp)
  if(NOT flavour STREQUAL "sanitized")
    target_sources(${name} PRIVATE kernels_test.cpp ${TRIPACK_PAGE_KERNEL_TESTS})
  endif()
  target_include_directories(${name} BEFORE PRIVATE host .)
  if(flavour STREQUAL "sanitized")
    set(kernels tripack_kernels_sanitized_portable)
    tripack_kernel_library(${kernels})
  else()
    set(kernels tripack_kernels)
  endif()
  tripack_test_program(${name} ${kernels})
  if(TRIPACK_LAPACK_TESTS)
    tripack_add_test_gateways(${name} objects LAPACK::LAPACK)
    target_sources(${name} PRIVATE lapack_oracle_test.cpp packed_product_gateway_test.cpp rfp_lapack_test.cpp
      factor_gateways_test.cpp)
  else()
    tripack_add_test_gateways(${name} objects)
  endif()
  if(TRIPACK_SAMPLED_TESTS OR flavour STREQUAL "sanitized")
    target_compile_definitions(${name} PRIVATE TRIPACK_SAMPLED_TESTS=1)
  endif()
  if(flavour STREQUAL "sanitized")
    foreach(target IN LISTS objects ITEMS ${name} ${kernels})
      target_compile_options(${target} PRIVATE ${TRIPACK_SANITIZER_FLAGS})
      target_compile_definitions(${target} PRIVATE TRIPACK_FORCE_PORTABLE=1)
    endforeach()
    target_link_options(${name} PRIVATE ${TRIPACK_SANITIZER_FLAGS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "unit;${flavour}" ENVIRONMENT "${TRIPACK_TEST_MALLOC_TUNABLES}")
  set(${name}_gateway_objects ${objects} PARENT_SCOPE)
endfunction()

tripack_add_unit_tests(unit_tests plain)
if(TRIPACK_SANITIZED_TESTS)
  tripack_add_unit_tests(unit_tests_sanitized sanitized)
  # The kernel tests alone, with every path the build has: the portable and
  # vector kernels, and the strided ones. They take the sample the emulated
  # builds take, as the same code runs several times slower here; the plain
  # build runs every case.
  add_executable(kernels_sanitized kernels_test.cpp ${TRIPACK_PAGE_KERNEL_TESTS})
  target_include_directories(kernels_sanitized BEFORE PRIVATE .)
  tripack_kernel_library(tripack_kernels_sanitized OPTIONS ${TRIPACK_SANITIZER_FLAGS})
  tripack_test_program(kernels_sanitized tripack_kernels_sanitized)
  target_compile_options(kernels_sanitized PRIVATE ${TRIPACK_SANITIZER_FLAGS})
  target_compile_definitions(kernels_sanitized PRIVATE TRIPACK_SAMPLED_TESTS=1)
  target_link_options(kernels_sanitized PRIVATE ${TRIPACK_SANITIZER_FLAGS})
  add_test(NAME kernels_sanitized COMMAND kernels_sanitized)
  set_tests_properties(unit_tests_sanitized kernels_sanitized PROPERTIES
    LABELS "unit;sanitized"
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1")

  # The kernel tests that start threads, under ThreadSanitizer, less their
  # runs on one thread: a race needs two. They call the walks alone.
  add_executable(kernels_thread_sanitized ${TRIPACK_THREADED_KERNEL_TESTS})
  target_include_directories(kernels_thread_sanitized BEFORE PRIVATE .)
  set(thread_sanitizer_flags -O1 -fsanitize=thread -g)
  tripack_kernel_library(tripack_kernels_thread_sanitized SOURCES pack_walk unpack_walk OPTIONS ${thread_sanitizer_flags})
  tripack_test_program(kernels_thread_sanitized tripack_kernels_thread_sanitized)
  target_compile_definitions(kernels_thread_sanitized PRIVATE TRIPACK_THREADED_RUNS_ONLY=1)
  target_compile_options(kernels_thread_sanitized PRIVATE ${thread_sanitizer_flags})
  target_link_options(kernels_thread_sanitized PRIVATE -fsanitize=thread)
  add_test(NAME kernels_thread_sanitized COMMAND kernels_thread_sanitized)
  set_tests_properties(kernels_thread_sanitized PROPERTIES
    LABELS "unit;sanitized" ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1")
endif()

# The help files of the functions functions.txt lists and the README list
# the closed set of mnemonics. It reads the source tree, so it runs where the
# build runs.
if(check_sources)
  add_executable(mnemonic_list_test mnemonic_list_test.cpp)
  tripack_test_program(mnemonic_list_test tripack_layout)
  list(JOIN TRIPACK_FUNCTIONS " " listed_functions)
  target_compile_definitions(mnemonic_list_test PRIVATE TRIPACK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             TRIPACK_LISTED_FUNCTIONS="${listed_functions}")
  add_test(NAME mnemonic_list COMMAND mnemonic_list_test)
  set_tests_properties(mnemonic_list PROPERTIES LABELS unit)
endif()

# Each width-named help file is its template's rendering; the failure says
# how to rewrite them.
if(check_sources)
  add_test(NAME width_named_help_rendered
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" -DMODE=check
            -P "${PROJECT_SOURCE_DIR}/cmake/RenderWidthHelp.cmake")
  set_tests_properties(width_named_help_rendered PROPERTIES LABELS unit)
endif()

# The largest order, through the test host: about 13 GB, so it runs alone,
# and only where asked for (TRIPACK_LARGEST_TEST). A 32-bit address space
# cannot hold it, and cross builds (run under Wine or QEMU) leave it out.
if(TRIPACK_LARGEST_TEST AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND NOT CMAKE_CROSSCOMPILING)
  add_executable(largest_order_test largest_order_test.cpp host/test_host.cpp)
  # The gateways as the plain unit tests have them, built once for both.
  foreach(object IN LISTS unit_tests_gateway_objects)
    target_sources(largest_order_test PRIVATE $<TARGET_OBJECTS:${object}>)
  endforeach()
  target_include_directories(largest_order_test BEFORE PRIVATE host .)
  tripack_test_program(largest_order_test tripack_kernels)
  if(TRIPACK_LAPACK_TESTS)
    target_link_libraries(largest_order_test PRIVATE LAPACK::LAPACK)
  endif()
  add_test(NAME largest_order COMMAND largest_order_test)
  set_tests_properties(largest_order PROPERTIES LABELS largest RUN_SERIAL TRUE TIMEOUT 1800)
endif()
