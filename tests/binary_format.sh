#!/usr/bin/env bash
# Checks what kind of executable a built program is.
#
#   binary_format.sh windows-console|linux-i386 OBJDUMP PROGRAM
#
# windows-console: a PE32 console program for Intel 80386 that imports no DLL
# beyond the system's (KERNEL32.dll and msvcrt.dll), and whose code uses no
# MMX, SSE or AVX register (%mm, %xmm, %ymm, %zmm): it needs no processor
# beyond a Pentium Pro (i686). linux-i386: a 32-bit ELF program for Intel
# 80386.
set -u
export LC_ALL=C
[[ $# -eq 3 ]] || { echo "usage: binary_format.sh windows-console|linux-i386 OBJDUMP PROGRAM" >&2; exit 2; }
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
  linux-i386)  # GNU objdump or llvm-objdump, whose line has no flags after a comma
    expect "a 32-bit ELF file" 'file format elf32-i386$'
    expect "for Intel 80386" '^architecture: i386(,|$)'
    ;;
  *)
    echo "unknown kind '$kind'" >&2
    exit 2
    ;;
esac

[[ $failures -eq 0 ]] || exit 1
echo "ok [$program $kind]"
