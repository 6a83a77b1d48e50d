#!/usr/bin/env bash
# Checks what is handed on, as its user meets it.
#
#   package.sh install BUILD_DIR          cmake --install into an empty prefix
#   package.sh archive FILE [--windows]   a package unpacked in an empty folder
#
# Each must hold the six programs and the two texts and nothing else, and,
# for Linux, a manual page for each program; every program is then run from
# there (a Windows one under Wine) with its exact output checked. The Linux
# package's programs need no shared library; its README is plain ASCII,
# names every program, holds no build commands and names no file that is not
# there; every manual page renders without a warning, and the output it shows
# is what its program prints. A Windows package holds the programs stripped,
# LICENSE.txt with CR LF line ends, and a README.txt of plain ASCII in CR LF.
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source=expected.sh
source "$here/expected.sh"

usage() {
  echo "usage: package.sh install BUILD_DIR | archive FILE [--windows]" >&2
  exit 2
}
[[ $# -ge 2 ]] || usage
mode=$1 what=$(realpath "$2") windows=
[[ ${3:-} == --windows ]] && windows=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL [$mode $(basename "$what")]: $*" >&2
  failures=$((failures + 1))
}

case $mode in
  install)
    cmake --install "$what" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
    top=$work/prefix
    ;;
  archive)
    mkdir "$work/unpacked"
    (cd "$work/unpacked" && cmake -E tar xf "$what") || fail "cannot unpack"
    # One top folder, named as the archive.
    top=$work/unpacked/$(basename "$what" | sed -E 's/\.(tar\.gz|zip)$//')
    [[ -d $top ]] || fail "no top folder $(basename "$top")"
    ;;
  *) usage ;;
esac

if [[ -n $windows ]]; then
  expected_files=("${programs[@]/%/.exe}" README.txt LICENSE.txt)
  program_dir=$top
else
  pages=("${programs[@]/%/.1}")
  expected_files=("${programs[@]/#/bin/}" "${pages[@]/#/share/man/man1/}"
                  share/doc/modular_arithmetic/README share/doc/modular_arithmetic/LICENSE)
  program_dir=$top/bin
fi
printf '%s\n' "${expected_files[@]}" | sort >"$work/expected_files"
if [[ $mode == install ]]; then
  (cd "$top" && find . -type f | sed 's|^\./||' | sort) >"$work/files"
else
  (cd "$work/unpacked" && find . -type f | sed "s|^\./$(basename "$top")/||" | sort) >"$work/files"
fi
if ! cmp -s "$work/expected_files" "$work/files"; then
  fail "the files differ from the six programs and the two texts:"
  diff "$work/expected_files" "$work/files" >&2
fi

if [[ -n $windows ]]; then
  sed 's/$/\r/' "$root/LICENSE" >"$work/expected_licence"
  cmp -s "$work/expected_licence" "$top/LICENSE.txt" || fail "LICENSE.txt is not LICENSE with CR LF line ends"
  # README.txt is for whoever has only the programs: plain ASCII in CR LF, every
  # program named, how to close one, and nothing about building them.
  readme=$top/README.txt
  LC_ALL=C grep -q '[^[:print:][:space:]]' "$readme" && fail "README.txt is not plain ASCII text"
  [[ -z $(tr -d '\r' <"$readme" | tail -c 1) ]] || fail "README.txt does not end with a line end"
  if grep -q $'[^\r]$' "$readme" || grep -q $'^$' "$readme" || grep -q $'\r[^\n]' "$readme"; then
    fail "README.txt has line ends other than CR LF"
  fi
  for program in "${programs[@]}"; do
    grep -q "$program\.exe" "$readme" || fail "README.txt does not name $program.exe"
  done
  grep -q 'Enter' "$readme" || fail "README.txt does not say to press Enter"
  if grep -Eiq 'cmake|apt-get|ctest|```' "$readme"; then
    fail "README.txt holds build commands or Markdown"
  fi
  objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
  for program in "${programs[@]}"; do
    if "$objdump" -h "$program_dir/$program.exe" | grep -q '\.debug_'; then
      fail "$program.exe is not stripped"
    fi
  done
fi

# The Linux texts: a README for whoever has only the programs, and a manual
# page for each program.
if [[ -z $windows ]]; then
  readme=$top/share/doc/modular_arithmetic/README
  LC_ALL=C grep -q '[^[:print:][:space:]]' "$readme" && fail "README is not plain ASCII text"
  grep -q $'\r' "$readme" && fail "README has CR LF line ends"
  for program in "${programs[@]}"; do
    grep -qw "$program" "$readme" || fail "README does not name $program"
  done
  if grep -Eiq 'cmake|apt-get|ctest|README\.md|```' "$readme"; then
    fail "README holds build commands, Markdown or the developers' README"
  fi
  # Every path it names under bin/ or share/ is there.
  for path in $(grep -Eo '\b(bin|share)/[[:alnum:]_./]*' "$readme" | sed 's/[.]*$//' | sort -u); do
    [[ -e $top/$path ]] || fail "README names $path, which is not there"
  done
  for program in "${programs[@]}"; do
    page=$top/share/man/man1/$program.1
    [[ -f $page ]] || continue
    warnings=$(groff -man -ww -z "$page" 2>&1) || fail "$program.1 does not render"
    [[ -z $warnings ]] || fail "$program.1 renders with warnings: $warnings"
    # The example under OUTPUT, as the page writes it (\& alone: an empty
    # line), against what the program prints.
    sed -n '/^\.SH OUTPUT/,/^\.SH/p' "$page" | sed -n '/^\.EX$/,/^\.EE$/p' | sed '1d;$d' |
      sed 's/^\\&$//' >"$work/page_output"
    [[ -s $work/page_output ]] || fail "$program.1 shows no output under OUTPUT"
    "$program_dir/$program" </dev/null >"$work/printed"
    [[ -z $(tail -c 1 "$work/printed") ]] || echo >>"$work/printed"
    cmp -s "$work/printed" "$work/page_output" ||
      fail "$program.1 shows an output other than its program's: $(diff "$work/printed" "$work/page_output" | head -5)"
  done
fi

# The Linux package's programs are linked statically: they need no shared
# library, so they run on any x86-64 Linux, whatever its C library.
if [[ $mode == archive && -z $windows ]]; then
  for program in "${programs[@]}"; do
    needed=$(readelf -d "$program_dir/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [[ -z $needed ]] || fail "$program needs shared libraries: $(echo $needed)"
  done
fi

for program in "${programs[@]}"; do
  if [[ -n $windows ]]; then
    bash "$here/e2e.sh" eof "$program" --windows -- "$root/cmake/wine-run.sh" \
      "$program_dir/$program.exe" || failures=$((failures + 1))
  else
    bash "$here/e2e.sh" eof "$program" -- "$program_dir/$program" || failures=$((failures + 1))
  fi
done

[[ $failures -eq 0 ]] || exit 1
echo "ok [$mode $(basename "$what"): ${#expected_files[@]} files, ${#programs[@]} programs run]"
