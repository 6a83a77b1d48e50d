#!/usr/bin/env bash
# Checks an install or a package as its user meets it.
#
#   package.sh install BUILD_DIR          cmake --install into an empty prefix
#   package.sh archive FILE [--windows]   a package unpacked in an empty folder
#   package.sh deb FILE                   the Debian package: lintian, its
#                                         fields, its files unpacked, and as
#                                         root apt-get install and remove
#
# Each must hold the programs, the two texts and nothing else; for Linux, it
# must also hold a manual page for each program. Every program is then run
# from there (a Windows one under Wine), and its exact output is checked. The
# Linux README must be plain ASCII, name every program, hold no build
# commands and name no file that is not there. It must say truly how the
# programs are linked and for what machine. Every manual page must render
# without a warning, and the output that it shows under man, in a Unicode
# locale and in C, must be what its program prints. A Windows package must
# hold the programs stripped, LICENSE.txt with CR LF line ends, and a
# README.txt of plain ASCII in CR LF.
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source=expected.sh
source "$here/expected.sh"
# The programs, read from the build's one list of them.
read -ra programs <<<"$(sed -n 's/^set(programs \(.*\))$/\1/p' "$root/CMakeLists.txt")"
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "package.sh: no list of the programs (set(programs ...)) in CMakeLists.txt" >&2
  exit 2
fi

usage() {
  echo "usage: package.sh install BUILD_DIR | archive FILE [--windows] | deb FILE" >&2
  exit 2
}
[[ $# -ge 2 ]] || usage
mode=$1 what=$(realpath -m "$2") windows=
[[ ${3:-} == --windows ]] && windows=1

[[ -e $what ]] || { echo "package.sh: $2 not found: make it first (docs/packages.md)" >&2; exit 2; }

# The tools that the checks need, each named once with its Debian package.
missing=() packages=()
need() {  # command, package
  command -v "$1" >/dev/null || { missing+=("$1"); packages+=("$2"); }
}
need cmake cmake
if [[ -n $windows ]]; then
  need python3 python3
  need tmux tmux
  command -v i686-w64-mingw32-objdump >/dev/null || need objdump binutils
else
  need groff groff-base
  need man man-db
  need readelf binutils
  need objdump binutils
  if [[ $mode == deb ]]; then
    need dpkg-deb dpkg
    need lintian lintian
    need runuser util-linux
  fi
  need strace strace      # the checks of what a page says: no-files, fail-once
  need python3 python3    # and terminal-gone, and the numbers the texts state
  need tmux tmux          # the console checks of what the README says
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "package.sh: ${missing[*]} not found; on Debian: apt-get install -y ${packages[*]}" >&2
  exit 2
fi
# A Windows check also needs a Wine that runs 32-bit programs. Where Wine
# cannot run them, or where there is no wine at all, wine-run.sh says in one
# line what to install.
[[ -z $windows ]] || "$root/cmake/wine-run.sh" --check || exit 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What a build command looks like in a text for users: a build tool, a
# compiler or a package manager as a word, a line that starts with make, or
# Markdown's code fence.
build_commands='(^|[[:space:]])(cmake|ctest|apt-get|dpkg|ninja|gcc|g\+\+|clang|clang\+\+|[a-z0-9_]+-w64-mingw32-[a-z0-9+-]+)([[:space:]]|$)|^[[:space:]]*(make|sudo|apt)([[:space:]]|$)|```'
failures=0
fail() {
  echo "FAIL [$mode $(basename "$what")]: $*" >&2
  failures=$((failures + 1))
}

# grep for a check. Its status is grep's: 0 for a match and 1 for none. An
# error of grep's own (status 2: a bad pattern, a file not there) is a failed
# check, never a "no". The error is noted in a file, so that it counts even
# for a grep in a pipeline or a command substitution, which runs in a
# subshell.
matches() {
  local status=0
  grep "$@" || status=$?
  if [[ $status -gt 1 ]]; then
    echo "grep $* (status $status)" >>"$work/tool_errors"
  fi
  return "$status"
}

# The statements that a text's source takes from package/statements.txt,
# one line each: its words, "|", and the cases of e2e.sh that prove it
# (tests/statements_of.py). A text fails when it no longer says a statement
# in the words of statements.txt, or when a case of the statement fails.
statements_of() {  # source of a text
  python3 "$here/statements_of.py" "$1"
}
read_statements() {  # array name, source of a text
  local out
  out=$(statements_of "$2") && [[ -n $out ]] || { fail "no statements read for $(basename "$2")"; return; }
  mapfile -t "$1" <<<"$out"
}
read_statements page_statements "$root/package/man/page.in"

# Prints a section of a rendered page as one line, each run of spaces made
# one space.
section_text() {  # rendered file, heading
  awk -v heading="$2" '$0 == heading { on = 1; next } on && /^[A-Z]/ { exit } on' "$1" |
    tr '\n' ' ' | tr -s ' ' | sed 's/^ //; s/ $//'
}

# Writes into a file the bytes that a page's "begins with" or "ends with"
# names. The phrase is made of items such as a space, two line ends or a
# quoted text, joined by "and" (groff renders the quotes as ‘’ or “”).
spelled_out() {  # phrase, file
  local phrase=$1 item
  : >"$2"
  while [[ -n $phrase ]]; do
    item=${phrase%% and *}
    [[ $item == "$phrase" ]] && phrase= || phrase=${phrase#* and }
    case $item in
      "a space") printf ' ' ;;
      "two spaces") printf '  ' ;;
      "a line end") printf '\n' ;;
      "two line ends") printf '\n\n' ;;
      ‘*’ | “*”)
        item=${item#‘} item=${item#“}
        item=${item%’} item=${item%”}
        printf '%s' "$item"
        ;;
      *) return 1 ;;
    esac >>"$2"
  done
}

# Checks every statement of PROGRAM's page PAGE against the program: the
# first and last characters that its OUTPUT names, its EXIT STATUS, its
# DIAGNOSTICS, and the statements above, each by its check. $work/printed
# holds what the program prints.
check_page_statements() {  # program, page
  local program=$1 page=$2 rendered=$work/statements text statement check
  groff -man -Tutf8 -rLL=5000n -rHY=0 -P-cbu "$page" >"$rendered" 2>/dev/null
  # Every number that its DESCRIPTION states must be the program's, and every
  # sentence there must be one that a check proves.
  section_text "$rendered" DESCRIPTION >"$work/description"
  python3 "$here/claims.py" --every-sentence "$program" "$work/description" "$work/printed" ||
    fail "$program.1 states what its program does not do, or what no check proves (above)"
  text=$(section_text "$rendered" OUTPUT)
  if [[ $text =~ The\ text\ begins\ with\ ([^,:.;]*)\ and\ ends\ with\ ([^,:.;]*)([,:.;]) ]]; then
    local begins=${BASH_REMATCH[1]} ends=${BASH_REMATCH[2]}
    local size
    if spelled_out "$begins" "$work/begins" && spelled_out "$ends" "$work/ends"; then
      size=$(wc -c <"$work/begins")
      cmp -s "$work/begins" <(head -c "$size" "$work/printed") ||
        fail "$program.1 says its text begins with $begins; it begins: $(head -c "$size" "$work/printed" | od -An -c)"
      size=$(wc -c <"$work/ends")
      cmp -s "$work/ends" <(tail -c "$size" "$work/printed") ||
        fail "$program.1 says its text ends with $ends; it ends: $(tail -c "$size" "$work/printed" | od -An -c)"
    else
      fail "$program.1 names what the test cannot spell out: \"$begins\" or \"$ends\""
    fi
    if [[ $text == *"with no line end after it"* && -z $(tail -c 1 "$work/printed") ]]; then
      fail "$program.1 says its text has no line end after it; it has"
    fi
  else
    fail "$program.1 does not say what its text begins and ends with (\"The text begins with ... and ends with ...\")"
  fi

  # EXIT STATUS and DIAGNOSTICS: a run whose output cannot be written (on
  # /dev/full) must do what the page says of it.
  "$program_dir/$program" </dev/null >/dev/null 2>&1
  local ok_status=$?
  "$program_dir/$program" </dev/null >/dev/full 2>"$work/diagnostic"
  local failed_status=$?
  text=$(section_text "$rendered" "EXIT STATUS")
  if [[ $text =~ ^([0-9]+),\ or\ ([0-9]+)\ when\ its\ output\ cannot\ be\ written\.$ ]]; then
    [[ ${BASH_REMATCH[1]} -eq $ok_status ]] ||
      fail "$program.1 gives exit status ${BASH_REMATCH[1]}; its program ends with $ok_status"
    [[ ${BASH_REMATCH[2]} -eq $failed_status ]] ||
      fail "$program.1 gives exit status ${BASH_REMATCH[2]} when its output cannot be written; its program ends with $failed_status"
  else
    fail "$program.1's EXIT STATUS is not \"N, or N when its output cannot be written.\": $text"
  fi
  text=$(section_text "$rendered" DIAGNOSTICS)
  if [[ $text =~ prints\ one\ line\ such\ as\ (.*)\ on\ standard\ error.*exits\ with\ status\ ([0-9]+)\. ]]; then
    [[ "${BASH_REMATCH[1]}" == "$(cat "$work/diagnostic")" ]] ||
      fail "$program.1 gives the diagnostic \"${BASH_REMATCH[1]}\"; its program writes \"$(cat "$work/diagnostic")\" on a full disk"
    [[ ${BASH_REMATCH[2]} -eq $failed_status ]] ||
      fail "$program.1 says a failed write ends with status ${BASH_REMATCH[2]}; its program ends with $failed_status"
  else
    fail "$program.1's DIAGNOSTICS do not show the line it prints and its status"
  fi

  # The statements that every page makes, each proved by its checks of the
  # program.
  text=$(section_text "$rendered" DESCRIPTION)" "$(section_text "$rendered" DIAGNOSTICS)
  for statement in "${page_statements[@]}"; do
    if [[ $text != *"${statement%|*}"* ]]; then
      fail "$program.1 no longer says \"${statement%|*}\""
      continue
    fi
    for check in ${statement##*|}; do
      proven_by "$program" "$check" ||
        fail "the case $check fails for $program: ${disproof:-see above} ($program.1 says \"${statement%|*}\")"
    done
  done
}

# Whether e2e.sh's CHECK holds of PROGRAM as packed (a Windows one under
# Wine). Each check runs once, however many texts rely on it, and a failure is
# shown once; its first line is kept in $disproof. Where E2E_CASES lists the
# cases that this build runs (the configure's, space-separated), a case off
# the list is not run, and holds.
declare -A proven
disproof=
proven_by() {  # program, check
  local key="$1 $2"
  if [[ -n ${E2E_CASES+set} && " $E2E_CASES " != *" $2 "* ]]; then
    return 0
  fi
  if [[ -z ${proven[$key]:-} ]]; then
    if [[ -n $windows ]]; then
      bash "$here/e2e.sh" "$2" "$1" --windows --emulated -- "$root/cmake/wine-run.sh" "$program_dir/$1.exe" \
        >/dev/null 2>"$work/e2e_errors"
    else
      bash "$here/e2e.sh" "$2" "$1" -- "$program_dir/$1" >/dev/null 2>"$work/e2e_errors"
    fi
    if [[ $? -eq 0 ]]; then
      proven[$key]=yes
    else
      proven[$key]=no
      cat "$work/e2e_errors" >&2
    fi
    disproof=$(grep -m 1 -E 'FAIL|fault' "$work/e2e_errors")
  fi
  [[ ${proven[$key]} == yes ]]
}

# Checks what a README says of every program: each statement as the README
# words it, and the checks of e2e.sh that prove it of each packed program. A
# README that no longer makes a statement, or words it otherwise, fails until
# its list of statements follows.
check_readme_statements() {  # readme, statement...
  local readme=$1 statement check program text
  shift
  text=$(tr -d '\r' <"$readme" | tr '\n' ' ' | tr -s ' ')
  for statement in "$@"; do
    if [[ $text != *"${statement%|*}"* ]]; then
      fail "$(basename "$readme") no longer says \"${statement%|*}\""
      continue
    fi
    for check in ${statement##*|}; do
      for program in "${programs[@]}"; do
        proven_by "$program" "$check" ||
          fail "the case $check fails for $program: ${disproof:-see above} ($(basename "$readme") says \"${statement%|*}\")"
      done
    done
  done
}
read_statements windows_readme_statements "$root/package/README-windows.txt"
read_statements linux_readme_statements "$root/package/README-linux.txt"

case $mode in
  install)
    cmake --install "$what" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
    top=$work/prefix
    ;;
  archive)
    # What cmake/normalize_archive.py promises, whoever packed the archive:
    # every entry is owned by root (0/0) and dated the release (or
    # SOURCE_DATE_EPOCH), a zip's times are in UTC, and a gzip header has no
    # time.
    epoch=${SOURCE_DATE_EPOCH:-$(sed -n 's/^set(MODARITH_RELEASE_EPOCH \([0-9]*\))$/\1/p' "$root/CMakeLists.txt")}
    [[ -n $epoch ]] || fail "no MODARITH_RELEASE_EPOCH in CMakeLists.txt"
    python3 "$here/archive_normalised.py" "$what" "${epoch:-0}" >"$work/normalised" 2>&1 ||
      fail "not as normalize_archive.py packs: $(cat "$work/normalised")"
    mkdir "$work/unpacked"
    (cd "$work/unpacked" && cmake -E tar xf "$what") || fail "cannot unpack"
    # The archive has one top folder, named as the archive is.
    top=$work/unpacked/$(basename "$what" | sed -E 's/\.(tar\.gz|zip)$//')
    [[ -d $top ]] || fail "no top folder $(basename "$top")"
    ;;
  deb)
    dpkg-deb -x "$what" "$work/unpacked" || fail "dpkg-deb cannot unpack it"
    top=$work/unpacked/usr
    ;;
  *) usage ;;
esac

if [[ -n $windows ]]; then
  expected_files=("${programs[@]/%/.exe}" README.txt LICENSE.txt)
  program_dir=$top
elif [[ $mode == deb ]]; then
  # Debian's layout: the pages are compressed, and the licence is the
  # copyright file, beside the changelog.
  pages=("${programs[@]/%/.1.gz}")
  expected_files=("${programs[@]/#/usr/bin/}" "${pages[@]/#/usr/share/man/man1/}"
                  usr/share/doc/modular-arithmetic/copyright usr/share/doc/modular-arithmetic/changelog.gz)
  program_dir=$top/bin
else
  pages=("${programs[@]/%/.1}")
  expected_files=("${programs[@]/#/bin/}" "${pages[@]/#/share/man/man1/}"
                  share/doc/modular_arithmetic/README share/doc/modular_arithmetic/LICENSE)
  program_dir=$top/bin
fi
printf '%s\n' "${expected_files[@]}" | sort >"$work/expected_files"
if [[ $mode == install ]]; then
  (cd "$top" && find . -type f | sed 's|^\./||' | sort) >"$work/files"
elif [[ $mode == deb ]]; then
  # The package's own list of its files, which dpkg-deb -c shows.
  dpkg-deb -c "$what" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$work/files"
else
  (cd "$work/unpacked" && find . -type f | sed "s|^\./$(basename "$top")/||" | sort) >"$work/files"
fi
if ! cmp -s "$work/expected_files" "$work/files"; then
  fail "the files differ from the programs, their pages and the two texts:"
  diff "$work/expected_files" "$work/files" >&2
fi

if [[ -n $windows ]]; then
  sed 's/$/\r/' "$root/LICENSE" >"$work/expected_licence"
  cmp -s "$work/expected_licence" "$top/LICENSE.txt" || fail "LICENSE.txt is not LICENSE with CR LF line ends"
  # README.txt is for whoever has only the programs. It must be plain ASCII in
  # CR LF, name every program, say how to close one, and say nothing about
  # building them.
  readme=$top/README.txt
  LC_ALL=C matches -q '[^[:print:][:space:]]' "$readme" && fail "README.txt is not plain ASCII text"
  [[ -z $(tr -d '\r' <"$readme" | tail -c 1) ]] || fail "README.txt does not end with a line end"
  # A line that does not end in CR, an empty line (which has no CR either),
  # or a CR with more of the line after it.
  if matches -q $'[^\r]$' "$readme" || matches -q '^$' "$readme" || matches -q $'\r.' "$readme"; then
    fail "README.txt has line ends other than CR LF"
  fi
  for program in "${programs[@]}"; do
    matches -q "$program\.exe" "$readme" || fail "README.txt does not name $program.exe"
  done
  matches -q 'Enter' "$readme" || fail "README.txt does not say to press Enter"
  if matches -Eiq "$build_commands" "$readme"; then
    fail "README.txt holds build commands or Markdown"
  fi
  # Each program's example must be what the program prints (with Wine's
  # console run left out). The exceptions are what the README says a page
  # cannot show: the spaces that end a line, and a line end after the last
  # line. The program's description names each of these.
  for program in "${programs[@]}"; do
    "$root/cmake/wine-run.sh" "$program_dir/$program.exe" </dev/null 2>/dev/null | tr -d '\r' >"$work/printed"
    python3 "$here/windows_entry.py" "$readme" "$program" "$work/printed" "$work/description" ||
      failures=$((failures + 1))
    python3 "$here/claims.py" --every-sentence "$program" "$work/description" "$work/printed" ||
      fail "README.txt states what $program.exe does not do, or what no check proves (above)"
  done
  objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
  check_readme_statements "$readme" "${windows_readme_statements[@]}"
  # No file is read or changed (package/statements.txt, no_files_windows):
  # each program imports only what the list at the head of tests/imports.py
  # allows.
  for program in "${programs[@]}"; do
    python3 "$here/imports.py" "$objdump" "$program_dir/$program.exe" >"$work/imports" ||
      fail "README.txt says the programs read no files and change nothing, but: $(grep FAIL "$work/imports" | head -n 3 | tr '\n' ' ')"
  done
  for program in "${programs[@]}"; do
    if ! "$objdump" -h "$program_dir/$program.exe" >"$work/sections" 2>&1; then
      fail "$objdump cannot read $program.exe: $(head -n 2 "$work/sections")"
    elif matches -q '\.debug_' "$work/sections"; then
      fail "$program.exe is not stripped"
    fi
  done
fi

# The shared libraries that the Linux programs need.
if [[ -z $windows ]]; then
  : >"$work/needed"
  for program in "${programs[@]}"; do
    readelf -d "$program_dir/$program" >"$work/dynamic" 2>&1 ||
      fail "readelf cannot read $program: $(head -n 2 "$work/dynamic")"
    sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' "$work/dynamic" >>"$work/needed"
  done
  needed=$(sort -u "$work/needed" | tr '\n' ' ')
fi

# No file is read or written (package/statements.txt, no_files). The .deb's
# programs are linked dynamically, and import only what tests/imports.py's
# list allows. Those of the .tar.gz are linked statically, and import nothing.
if [[ $mode == deb ]]; then
  for program in "${programs[@]}"; do
    python3 "$here/imports.py" objdump "$program_dir/$program" >"$work/imports" ||
      fail "the page says the programs read no file, but: $(grep FAIL "$work/imports" | head -n 3 | tr '\n' ' ')"
  done
fi

# The Debian package. lintian's policy checks must give no error and no
# warning. The package must have the fields that Debian expects, the
# dependency on the C library that is read from the programs, and what the
# programs need. Its copyright must be in Debian's machine-readable format,
# with LICENSE's text, and its changelog must be of this version.
if [[ $mode == deb ]]; then
  lintian --fail-on error,warning "$what" >"$work/lintian" 2>&1 ||
    fail "lintian: $(grep -E '^[EW]:' "$work/lintian" || cat "$work/lintian")"
  version=$(sed -n 's/^project(modular_arithmetic VERSION \([^ ]*\).*/\1/p' "$root/CMakeLists.txt")
  arch=$(dpkg --print-architecture)
  [[ $(basename "$what") == "modular-arithmetic_${version}_$arch.deb" ]] ||
    fail "named $(basename "$what"), not as Debian names it: modular-arithmetic_${version}_$arch.deb"
  for field in Package:modular-arithmetic Version:$version Architecture:$arch Section:math Priority:optional; do
    [[ $(dpkg-deb -f "$what" "${field%%:*}") == "${field#*:}" ]] ||
      fail "${field%%:*} is \"$(dpkg-deb -f "$what" "${field%%:*}")\", not ${field#*:}"
  done
  [[ -n $(dpkg-deb -f "$what" Maintainer) && -n $(dpkg-deb -f "$what" Description) ]] ||
    fail "no Maintainer or no Description"
  # The synopsis counts the programs, and the description names each.
  count=$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import claims; print(claims.COUNT_WORDS[int(sys.argv[2]) - 1])' "$here" "${#programs[@]}")
  description=$(dpkg-deb -f "$what" Description)
  synopsis=$(head -n 1 <<<"$description")
  [[ -n $count && ${synopsis,,} == "$count programs "* ]] ||
    fail "the synopsis \"$synopsis\" does not count ${#programs[@]} programs"
  for program in "${programs[@]}"; do
    matches -qw "$program" <<<"$description" || fail "the description does not name $program"
  done
  depends=$(dpkg-deb -f "$what" Depends)
  [[ $depends =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] || fail "Depends is \"$depends\", not the C library alone"
  [[ $needed == "libc.so.6 " ]] || fail "the programs need $needed, not the C library alone"
  # Hardened as Debian builds its own (dpkg-buildflags with bindnow), read
  # from each program: relocations read-only after start-up (RELRO) and
  # resolved all at once (BIND_NOW), fortified calls of the C library, and
  # the stack protector.
  for program in "${programs[@]}"; do
    elf=$program_dir/$program
    if ! readelf -dW "$elf" >"$work/dynamic" 2>&1 || ! readelf -lW "$elf" >"$work/segments" 2>&1 ||
      ! readelf --dyn-syms -W "$elf" >"$work/symbols" 2>&1; then
      fail "readelf cannot read $program"
      continue
    fi
    matches -q 'GNU_RELRO' "$work/segments" || fail "$program is built without RELRO (-z relro)"
    matches -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' "$work/dynamic" ||
      fail "$program is built without BIND_NOW (-z now)"
    matches -Eq ' __[a-z0-9_]+_chk(@|$)' "$work/symbols" ||
      fail "$program calls no fortified function (_FORTIFY_SOURCE)"
    matches -Eq ' __stack_chk_fail(@|$)' "$work/symbols" ||
      fail "$program is built without the stack protector"
  done
  copyright=$top/share/doc/modular-arithmetic/copyright
  head -n 1 "$copyright" | matches -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "copyright is not in Debian's machine-readable format"
  matches -q '^License: Expat$' "$copyright" || fail "copyright names no Expat (MIT) licence"
  diff <(sed -n '/^Permission/,$p' "$root/LICENSE" | sed 's/^$/./; s/^/ /') \
    <(sed -n '/^ Permission/,$p' "$copyright") >/dev/null || fail "copyright does not hold LICENSE's text"
  zcat "$top/share/doc/modular-arithmetic/changelog.gz" | head -n 1 |
    matches -q "^modular-arithmetic ($version) " || fail "the changelog's first entry is not of version $version"
fi

# The Linux texts: a README for whoever has only the programs, and a manual
# page for each program.
if [[ -z $windows && $mode != deb ]]; then
  readme=$top/share/doc/modular_arithmetic/README
  LC_ALL=C matches -q '[^[:print:][:space:]]' "$readme" && fail "README is not plain ASCII text"
  matches -q $'\r' "$readme" && fail "README has CR LF line ends"
  for program in "${programs[@]}"; do
    matches -qw "$program" "$readme" || fail "README does not name $program"
  done
  if matches -Eiq "$build_commands|README\.md" "$readme"; then
    fail "README holds build commands, Markdown or the developers' README"
  fi
  # Every path it names under bin/ or share/ is there.
  for path in $(matches -Eo '\b(bin|share)/[[:alnum:]_./]*' "$readme" | sed 's/[.]*$//' | sort -u); do
    [[ -e $top/$path ]] || fail "README names $path, which is not there"
  done
  # How the README says the programs are linked, and for what machine,
  # against what they need and what they are.
  if matches -q 'linked statically' "$readme"; then
    [[ -z $needed ]] || fail "README says the programs are linked statically, but they need $needed"
  elif matches -q 'linked dynamically' "$readme"; then
    [[ -n $needed ]] || fail "README says the programs are linked dynamically, but they need no shared library"
  else
    fail "README does not say how the programs are linked"
  fi
  # The machine's name, from the row of cmake/processors.txt of its ELF class,
  # byte order and machine.
  elf=$(readelf -h "$program_dir/mulmod")
  machine=$(awk -F '|' -v class="$(sed -n 's/^ *Class: *//p' <<<"$elf")" \
    -v data="$(sed -n 's/^ *Data: .*\(little\|big\) endian.*/\1/p' <<<"$elf")" \
    -v machine="$(sed -n 's/^ *Machine: *//p' <<<"$elf")" '/^[^#]/ {
      for (i = 1; i <= NF; i++) { gsub(/^ +| +$/, "", $i) }
      if ($5 == class && $6 == data && $7 == machine) { print $10; exit } }' "$here/../cmake/processors.txt")
  [[ -n $machine ]] || machine=unknown
  matches -q "for $machine" "$readme" || fail "README does not say that the programs are for $machine"
  check_readme_statements "$readme" "${linux_readme_statements[@]}"
  # Each program's entry under THE PROGRAMS, against the program.
  for program in "${programs[@]}"; do
    awk -v program="$program" '/^THE PROGRAMS$/ { on = 1; next } on && /^[A-Z]/ { exit }
      on && $1 == program { entry = 1; print; next } on && entry && /^ / { print; next } { entry = 0 }' \
      "$readme" >"$work/description"
    [[ -s $work/description ]] || { fail "README has no entry for $program under THE PROGRAMS"; continue; }
    "$program_dir/$program" </dev/null >"$work/printed"
    python3 "$here/claims.py" "$program" "$work/description" "$work/printed" ||
      fail "README states what $program does not do (above)"
  done
fi
if [[ -z $windows ]]; then
  # Each manual page renders without a warning, and its OUTPUT reads under
  # man as the program prints it: each line end marked (a Unicode mark, or $
  # where the locale has no Unicode), and what a screen cannot show, the
  # spaces at the very end, said in words.
  for program in "${programs[@]}"; do
    page=$top/share/man/man1/$program.1
    if [[ $mode == deb ]]; then
      zcat "$page.gz" >"$work/$program.1" || fail "$program.1.gz is not gzip"
      page=$work/$program.1
    fi
    [[ -f $page ]] || continue
    warnings=$(groff -man -ww -z "$page" 2>&1) || fail "$program.1 does not render"
    [[ -z $warnings ]] || fail "$program.1 renders with warnings: $warnings"
    "$program_dir/$program" </dev/null >"$work/printed"
    # The printed text as a screen shows it: spaces at the very end dropped.
    sed '$s/ *$//' "$work/printed" >"$work/printed_screen"
    [[ -n $(tail -c 1 "$work/printed") ]] || cp "$work/printed" "$work/printed_screen"
    for locale in C.UTF-8 C; do
      mark=$'\xe2\x8f\x8e'  # U+23CE in UTF-8
      [[ $locale == C ]] && mark='$'
      MANPAGER=cat MANWIDTH=200 LC_ALL=$locale man -l "$page" >"$work/rendered" 2>"$work/man_errors" ||
        fail "man -l $program.1 failed: $(cat "$work/man_errors")"
      # The example: the second paragraph under OUTPUT, less man's indent,
      # which is that of NAME's line (groff 1.22 indents by 7, 1.24 by 5).
      indent=$(awk 'named && /[^ ]/ { match($0, /^ */); print RLENGTH; exit } /^NAME$/ { named = 1 }' \
        "$work/rendered")
      [[ -n $indent ]] || fail "$program.1 under man ($locale) shows no NAME line"
      awk '/^OUTPUT$/ { on = 1; next } on && /^[A-Z]/ { exit }
           on && /^$/ { blank++; next } on && blank == 1' "$work/rendered" | sed "s/^ \{${indent:-0}\}//" |
        awk -v mark="$mark" '{ n = length(mark); line = $0
          if (substr(line, length(line) - n + 1) == mark) print substr(line, 1, length(line) - n)
          else printf "%s", line }' >"$work/page_output"
      cmp -s "$work/printed_screen" "$work/page_output" ||
        fail "$program.1 under man ($locale) shows an output other than its program's: $(diff <(od -c "$work/printed_screen") <(od -c "$work/page_output") | head -6)"
    done
    check_page_statements "$program" "$page"
  done
fi

# The Linux package's programs are linked statically, whatever its README
# says. They need no shared library, so they run on any Linux of their
# processor.
if [[ $mode == archive && -z $windows && -n $needed ]]; then
  fail "the package's programs need shared libraries: $needed"
fi

as_user() {  # runs a command as nobody, not root
  runuser -u nobody -- "$@"
}

# The package installed by apt, as its user installs it (as root, where
# apt-get is). Each program must run by its name from the PATH, and man must
# find each page for a user who is not root (root's man would keep formatted
# pages in man-db's cache). Then the package is removed. No file of the
# package may be left behind, nor any trace in man-db's index (its trigger
# leaves the removed pages there, so mandb runs again).
if [[ $mode == deb ]]; then
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
    if apt-get install -y -q "$what" >"$work/apt" 2>&1; then
      for program in "${programs[@]}"; do
        [[ $(command -v "$program") == /usr/bin/$program ]] || fail "$program is not /usr/bin/$program on the PATH"
        bash "$here/e2e.sh" eof "$program" -- "$program" || failures=$((failures + 1))
        [[ $(as_user man -w "$program") == /usr/share/man/man1/$program.1.gz ]] ||
          fail "man -w $program finds \"$(as_user man -w "$program" 2>&1)\""
        as_user env MANPAGER=cat man "$program" 2>/dev/null | matches -q "^OUTPUT" ||
          fail "man $program shows no page"
      done
      apt-get remove -y -q modular-arithmetic >"$work/apt" 2>&1 || fail "apt-get remove failed: $(cat "$work/apt")"
      mandb -q 2>/dev/null
      for file in "${expected_files[@]}" usr/share/doc/modular-arithmetic; do
        [[ ! -e /$file ]] || fail "apt-get remove left /$file"
      done
      for program in "${programs[@]}"; do
        [[ ! -e /var/cache/man/cat1/$program.1.gz ]] || fail "a formatted page of $program is left in /var/cache/man"
        if whatis "$program" >/dev/null 2>&1; then
          fail "whatis $program still finds it once the package is removed"
        fi
      done
    else
      fail "apt-get install failed: $(tail -n 5 "$work/apt")"
    fi
  else
    echo "package.sh: not root or no apt-get: the package is not installed with apt" >&2
  fi
fi

for program in "${programs[@]}"; do
  if [[ -n $windows ]]; then
    bash "$here/e2e.sh" eof "$program" --windows -- "$root/cmake/wine-run.sh" \
      "$program_dir/$program.exe" || failures=$((failures + 1))
  else
    bash "$here/e2e.sh" eof "$program" -- "$program_dir/$program" || failures=$((failures + 1))
  fi
done

if [[ -s $work/tool_errors ]]; then
  fail "a check's own tool failed, which proves nothing:"
  cat "$work/tool_errors" >&2
fi
[[ $failures -eq 0 ]] || exit 1
echo "ok [$mode $(basename "$what"): ${#expected_files[@]} files, ${#programs[@]} programs run]"
