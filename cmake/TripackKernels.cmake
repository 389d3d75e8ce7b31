# The kernels compiled once per build: every .cpp file in src/kernels (the
# one list of kernel sources, read the same way by the package's Makefile
# and build_mex.m) into a static library of position-independent code, which
# every module, test program, fuzzer and benchmark links.
#
#   tripack_kernel_library(NAME [SOURCES stem...] [OPTIONS flag...]
#                          [DEFINITIONS definition...])
#
# adds one such library; a flavour of the build whose programs compile with
# other flags or definitions (the sanitizers, the portable kernels) gets a
# library of its own, compiled with the same ones. SOURCES names the kernel
# sources (without .cpp) a flavour whose programs call only some of them
# compiles; by default it compiles them all. Its symbols stay inside
# each module that links it, so every module runs its own kernels, with the
# instruction set it found when it loaded.
file(GLOB TRIPACK_KERNEL_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/kernels/*.cpp")

function(tripack_kernel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 kernels "" "" "SOURCES;OPTIONS;DEFINITIONS")
  set(sources ${TRIPACK_KERNEL_SOURCES})
  if(kernels_SOURCES)
    list(TRANSFORM kernels_SOURCES REPLACE "^(.+)$" "${PROJECT_SOURCE_DIR}/src/kernels/\\1.cpp" OUTPUT_VARIABLE sources)
  endif()
  add_library(${name} STATIC ${sources})
  # Built where a program links it: a lane without modules leaves the
  # plain one out.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON EXCLUDE_FROM_ALL ON
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PUBLIC tripack_layout)
  target_compile_options(${name} PRIVATE ${kernels_OPTIONS})
  target_compile_definitions(${name} PRIVATE ${kernels_DEFINITIONS})
  tripack_warnings(${name})
endfunction()
