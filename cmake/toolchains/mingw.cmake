# Cross-compiling for Windows with Debian's MinGW-w64, POSIX thread model (the win32 one lacks
# std::mutex). The compilers are named with their -posix suffix: installing the other thread model
# switches the plain names. Included by mingw-x86_64.cmake and mingw-i686.cmake, which name the
# processor in MARVOK_MINGW_ARCH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${MARVOK_MINGW_ARCH})
set(CMAKE_C_COMPILER ${MARVOK_MINGW_ARCH}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARVOK_MINGW_ARCH}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${MARVOK_MINGW_ARCH}-w64-mingw32-windres)
# The target's libraries: MinGW's own, and those of the folders on CMAKE_PREFIX_PATH (the ones that
# scripts/windows-deps builds).
set(CMAKE_FIND_ROOT_PATH /usr/${MARVOK_MINGW_ARCH}-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Never the host's pkg-config files: they would find the Linux libdeflate.
set(ENV{PKG_CONFIG_LIBDIR} "")
set(ENV{PKG_CONFIG_PATH} "")
# The tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tests/win32/run-under-wine)
