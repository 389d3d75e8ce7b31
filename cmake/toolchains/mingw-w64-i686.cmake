# Windows on 32-bit x86, cross-built with mingw-w64 and run under Wine (the
# wine32 package):
#   cmake -S . -B build-windows-i686 \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake ...
set(TRIPACK_MINGW_TRIPLE i686-w64-mingw32)
set(TRIPACK_MINGW_PROCESSOR x86)
set(TRIPACK_WINE_ARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
