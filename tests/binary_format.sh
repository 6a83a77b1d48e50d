#!/usr/bin/env bash
# Checks what kind of executable a built program is.
#
#   binary_format.sh windows-console|linux-DEBIAN OBJDUMP PROGRAM
#
# windows-console: a PE32 console program for Intel 80386 that imports no DLL
# beyond the system's (KERNEL32.dll and msvcrt.dll), and whose code uses no
# MMX, SSE or AVX register (%mm, %xmm, %ymm, %zmm): it needs no processor
# beyond a Pentium Pro (i686). linux-DEBIAN: an ELF program of the kind that
# Linux runs on that processor, by its row of cmake/processors.txt: the ELF
# header's class, byte order, machine and flags as readelf -h (READELF in the
# environment, default readelf) shows them, and the file format and oldest
# processor that OBJDUMP names.
set -u
export LC_ALL=C
[[ $# -eq 3 ]] || { echo "usage: binary_format.sh windows-console|linux-DEBIAN OBJDUMP PROGRAM" >&2; exit 2; }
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
  linux-*)
    row=$(awk -F '|' -v debian="${kind#linux-}" '/^[^#]/ {
            name = $1; gsub(/ /, "", name); if (name == debian) { print; exit } }' \
          "$(dirname "$0")/../cmake/processors.txt")
    [[ -n $row ]] || { echo "cmake/processors.txt has no row ${kind#linux-}" >&2; exit 2; }
    IFS='|' read -r _ _ _ _ class data machine flags objdump_kind _ <<<"$row"
    read -r class <<<"$class"
    read -r data <<<"$data"
    read -r machine <<<"$machine"
    read -r flags <<<"$flags"
    read -r format architecture llvm_architecture <<<"$objdump_kind"
    elf=$("${READELF:-readelf}" -h "$program") || exit 1
    field() { sed -n "s/^ *$1: *//p" <<<"$elf"; }
    is() {  # description, value, extended regex it must match
      if ! grep -Eq "$3" <<<"$2"; then
        echo "FAIL [$program]: not $1 (readelf: '$2')" >&2
        failures=$((failures + 1))
      fi
    }
    is "of class $class" "$(field Class)" "^$class\$"
    is "$data-endian" "$(field Data)" "^2's complement, $data endian\$"
    is "for the machine $machine" "$(field Machine)" "^$machine\$"
    is "of the flags $flags" "$(field Flags)" "$flags"
    # The file format, and the architecture as GNU objdump names it, or as
    # llvm-objdump does with no flags after it. GNU objdump may name a newer
    # processor of the same line: armv8 where armv7 is the oldest.
    expect "a file of the format $format" "file format $format\$"
    expect "for $architecture" "^architecture: (${architecture}[^:,]*,|${llvm_architecture}\$)"
    ;;
  *)
    echo "unknown kind '$kind'" >&2
    exit 2
    ;;
esac

[[ $failures -eq 0 ]] || exit 1
echo "ok [$program $kind]"
