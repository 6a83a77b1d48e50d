# Linux programs for another processor, built on this machine: Clang 19 for
# the target MODARITH_TRIPLE (a Debian cross triple, set by each cross preset),
# with Debian's cross libraries and binutils for it:
#   libc6-dev-ARCH-cross libstdc++-12-dev-ARCH-cross libgcc-12-dev-ARCH-cross
#   binutils-TRIPLE
# Debian's own cross GCCs cannot be installed beside g++-multilib, which the
# 32-bit x86 builds need; Clang can. CTest runs the programs under qemu-user.
if(NOT MODARITH_TRIPLE)
  message(FATAL_ERROR "cmake/linux-cross.cmake needs MODARITH_TRIPLE, such as -DMODARITH_TRIPLE=riscv64-linux-gnu")
endif()
# try_compile projects read this file again, and need the triple too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MODARITH_TRIPLE)
set(triple ${MODARITH_TRIPLE})
include("${CMAKE_CURRENT_LIST_DIR}/processors.cmake")
modarith_processor(target triple "${triple}")
if(NOT target_found)
  message(FATAL_ERROR "cmake/processors.txt has no row of the triple ${triple}")
endif()

set(CMAKE_SYSTEM_NAME Linux)
list(GET target_processor 0 CMAKE_SYSTEM_PROCESSOR)

# C only for GoogleTest, built from source, whose project enables C too.
# MODARITH_CROSS_COMPILER=gcc builds with Debian's cross GCC for the triple
# instead (g++-TRIPLE), where it can be installed.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MODARITH_CROSS_COMPILER)
if(MODARITH_CROSS_COMPILER STREQUAL "gcc")
  set(CMAKE_C_COMPILER ${triple}-gcc)
  set(CMAKE_CXX_COMPILER ${triple}-g++)
elseif(NOT MODARITH_CROSS_COMPILER OR MODARITH_CROSS_COMPILER STREQUAL "clang")
  set(CMAKE_C_COMPILER clang-19)
  set(CMAKE_CXX_COMPILER clang++-19)
  set(CMAKE_C_COMPILER_TARGET ${triple})
  set(CMAKE_CXX_COMPILER_TARGET ${triple})
else()
  message(FATAL_ERROR "MODARITH_CROSS_COMPILER is gcc or clang, not ${MODARITH_CROSS_COMPILER}")
endif()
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

# The emulator finds the target's loader and libraries in Debian's cross
# folder.
find_program(MODARITH_QEMU qemu-${target_qemu}-static qemu-${target_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${MODARITH_QEMU};-L;/usr/${triple}")
