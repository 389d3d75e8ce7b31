# 32-bit x86 Linux, cross-built with Debian's i686 compilers and linked
# statically; an x86-64 machine runs the programs as they are:
#   cmake -S . -B build-x86-32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake ...
# (Debian's g++-multilib, the other way to build for 32-bit x86, cannot be
# installed beside the ARM64 cross compiler.)
set(TRIPACK_LINUX_TRIPLE i686-linux-gnu)
set(TRIPACK_LINUX_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
