# 64-bit ARM Linux programs (AArch64) built on another machine: Clang 19 for
# the aarch64-linux-gnu target, with Debian's cross libraries and binutils
# (libstdc++-12-dev-arm64-cross, binutils-aarch64-linux-gnu). Debian's own
# AArch64 GCC cannot be installed beside g++-multilib, which the 32-bit x86
# builds need; Clang can. CTest runs the programs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triple aarch64-linux-gnu)
# C only for GoogleTest, built from source, whose project enables C too.
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
find_program(MODARITH_CROSS_OBJDUMP ${triple}-objdump REQUIRED)
set(CMAKE_OBJDUMP "${MODARITH_CROSS_OBJDUMP}" CACHE FILEPATH "objdump for ${triple}")
find_program(MODARITH_CROSS_OBJCOPY ${triple}-objcopy)
if(MODARITH_CROSS_OBJCOPY)
  set(CMAKE_OBJCOPY "${MODARITH_CROSS_OBJCOPY}" CACHE FILEPATH "objcopy for ${triple}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The emulator finds the target's loader and libraries in Debian's cross folder.
find_program(MODARITH_QEMU qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${MODARITH_QEMU};-L;/usr/${triple}")
