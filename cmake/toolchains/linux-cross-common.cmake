# What the Linux cross toolchains share: Debian's cross compilers of one
# processor (TRIPACK_LINUX_TRIPLE and TRIPACK_LINUX_PROCESSOR, set by the file
# that includes this one), static linking so that no target sysroot is needed
# at run time, and the target's libraries and headers from its folder only.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${TRIPACK_LINUX_PROCESSOR})

set(CMAKE_C_COMPILER ${TRIPACK_LINUX_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TRIPACK_LINUX_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${TRIPACK_LINUX_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
