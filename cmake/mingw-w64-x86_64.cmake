# Cross-building the Windows programs (64-bit) with Debian's MinGW-w64 compilers (g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# tools/build-windows.sh does this and packs the zip.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUENDRAX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENDRAX_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${QUENDRAX_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${QUENDRAX_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QUENDRAX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The programs run under Wine on the build machine: its tests (tests/windows/) say how.
find_program(QUENDRAX_WINE wine)
if(QUENDRAX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENDRAX_WINE})
endif()
