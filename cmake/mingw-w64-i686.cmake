# 32-bit Windows console programs (PE32, Intel 80386) with Debian's mingw-w64
# cross compiler, linked statically so that they need no DLL beyond the
# system's. CTest runs them under Wine (cmake/wine-run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

# C only for GoogleTest, built from source, whose project enables C too.
# Without the cross compiler the configure stops here, before CMake looks for
# the binutils: a cache that held the host's strip and linker would stay so
# once the compiler is installed, and the programs would differ.
find_program(mingw_cxx i686-w64-mingw32-g++-posix NO_CACHE)
if(NOT mingw_cxx)
  message(FATAL_ERROR "The Windows programs need mingw-w64's cross compiler: apt-get install -y g++-mingw-w64-i686-posix")
endif()
if(MODARITH_TOOLCHAIN_CHECK)
  return()
endif()
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
