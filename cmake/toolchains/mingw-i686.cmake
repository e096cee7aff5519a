# Cross-compiling for 32-bit Windows with Debian's MinGW-w64.
set(MARVOK_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
