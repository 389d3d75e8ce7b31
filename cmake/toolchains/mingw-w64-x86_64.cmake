# Windows on x86-64, cross-built with mingw-w64 and run under Wine:
#   cmake -S . -B build-windows-x86-64 \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake ...
set(TRIPACK_MINGW_TRIPLE x86_64-w64-mingw32)
set(TRIPACK_MINGW_PROCESSOR AMD64)
set(TRIPACK_WINE_ARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
