# What the Windows toolchains share: the mingw-w64 cross compilers of one
# processor (TRIPACK_MINGW_TRIPLE, set by the file that includes this one),
# static linking so that no DLL has to be found at run time, and Wine to run
# the test programs. Wine keeps its prefix in the build folder and is told to
# ask nothing and open no window, so the tests run without a display or a
# terminal.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TRIPACK_MINGW_PROCESSOR})

# The posix thread model, which GoogleTest's std::mutex and std::thread need.
set(CMAKE_C_COMPILER ${TRIPACK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRIPACK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TRIPACK_MINGW_TRIPLE}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${TRIPACK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TRIPACK_WINE wine REQUIRED)
# mscoree and mshtml off: a new prefix would otherwise offer to install Mono
# and Gecko. An empty DISPLAY keeps Wine from looking for an X server.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env
    WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
    WINEARCH=${TRIPACK_WINE_ARCH}
    WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"
    DISPLAY=
    ${TRIPACK_WINE})
