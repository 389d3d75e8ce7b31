# 64-bit ARM Linux, cross-built with Debian's aarch64 compilers, linked
# statically and run under user-mode QEMU:
#   cmake -S . -B build-arm64 \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake ...
set(TRIPACK_LINUX_TRIPLE aarch64-linux-gnu)
set(TRIPACK_LINUX_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

# A static program needs no ARM sysroot at run time: qemu-user's qemu-aarch64
# runs it, or qemu-user-static's.
find_program(TRIPACK_QEMU NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TRIPACK_QEMU})
