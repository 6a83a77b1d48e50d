#!/usr/bin/env bash
# Checks what kind of executable a built program is.
#
#   binary_format.sh windows-console|linux-PROCESSOR OBJDUMP PROGRAM
#
# windows-console: a PE32 console program for Intel 80386 that imports no DLL
# beyond the system's (KERNEL32.dll and msvcrt.dll), and whose code uses no
# MMX, SSE or AVX register (%mm, %xmm, %ymm, %zmm): it needs no processor
# beyond a Pentium Pro (i686). linux-PROCESSOR: an ELF program of the kind
# that Linux runs on that processor (as CMake or uname -m names it).
set -u
export LC_ALL=C
[[ $# -eq 3 ]] || { echo "usage: binary_format.sh windows-console|linux-PROCESSOR OBJDUMP PROGRAM" >&2; exit 2; }
kind=$1 objdump=$2 program=$3
headers=$("$objdump" -f -p "$program") || exit 1

failures=0
expect() {  # description, extended regex the headers must match
  if ! grep -Eq "$2" <<<"$headers"; then
    echo "FAIL [$program]: not $1" >&2
    failures=$((failures + 1))
  fi
}

case $kind in
  windows-console)
    expect "a PE32 file" 'file format pei-i386$'
    expect "for Intel 80386" '^architecture: i386,'
    expect "a console program" '^Subsystem[[:space:]]+00000003'
    if "$objdump" -d "$program" | grep -Eq '%[xyz]?mm[0-9]'; then
      echo "FAIL [$program]: uses MMX, SSE or AVX registers, which a Pentium Pro lacks" >&2
      failures=$((failures + 1))
    fi
    dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | sort -u)
    for dll in $dlls; do
      case $dll in
        kernel32.dll | msvcrt.dll) ;;
        *)
          echo "FAIL [$program]: needs $dll, which Windows does not ship" >&2
          failures=$((failures + 1))
          ;;
      esac
    done
    ;;
  # The file format and architecture as GNU objdump or llvm-objdump (whose
  # line has no flags after a comma) names them.
  linux-i[3-6]86)
    expect "a 32-bit ELF file" 'file format elf32-i386$'
    expect "for Intel 80386" '^architecture: i386(,|$)'
    ;;
  linux-x86_64 | linux-amd64)
    expect "a 64-bit ELF file" 'file format elf64-x86-64$'
    expect "for x86-64" '^architecture: (i386:x86-64|x86_64)(,|$)'
    ;;
  linux-aarch64 | linux-arm64)
    expect "a 64-bit little-endian ARM ELF file" 'file format elf64-littleaarch64$'
    expect "for AArch64" '^architecture: aarch64(,|$)'
    ;;
  linux-arm*)  # Debian's armhf: ARMv7-A at least
    expect "a 32-bit little-endian ARM ELF file" 'file format elf32-littlearm$'
    expect "for ARMv7 or later" '^architecture: armv[7-9]'
    ;;
  linux-riscv64)
    expect "a 64-bit RISC-V ELF file" 'file format elf64-littleriscv$'
    expect "for RV64" '^architecture: riscv(:rv64|64)(,|$)'
    ;;
  linux-powerpc64le | linux-ppc64le)
    expect "a 64-bit little-endian POWER ELF file" 'file format elf64-powerpcle$'
    expect "for 64-bit POWER" '^architecture: (powerpc:common64|powerpc64le)(,|$)'
    ;;
  linux-s390x)
    expect "a 64-bit IBM Z ELF file" 'file format elf64-s390$'
    expect "for 64-bit IBM Z" '^architecture: (s390:64-bit|s390x)(,|$)'
    ;;
  linux-mips64el | linux-mips64)
    expect "a 64-bit little-endian MIPS ELF file" 'file format elf64-tradlittlemips$'
    expect "for MIPS64" '^architecture: (mips:isa64|mips64el)'
    ;;
  *)
    echo "unknown kind '$kind'" >&2
    exit 2
    ;;
esac

[[ $failures -eq 0 ]] || exit 1
echo "ok [$program $kind]"
