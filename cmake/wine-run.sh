#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in a Wine prefix under the
# system's temporary folder (WINEPREFIX, if set, names another), so that
# nothing is written to the home folder.
#
#   wine-run.sh PROGRAM [ARGUMENT...]   runs the program; its status is the program's
#   wine-run.sh --check                 checks only that Wine runs 32-bit programs here
#
# Where Wine runs no 32-bit program, it prints one line that says what to
# install, and exits with status 125: never 0.
set -eu
own_prefix=
[[ -n ${WINEPREFIX:-} ]] || own_prefix=1
export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/modarith-wine-$(id -u)}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko to install, and no desktop integration (winemenubuilder),
# which would write menus and file types into the home folder.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
wine32="dpkg --add-architecture i386 && apt-get update && apt-get install -y wine wine32:i386"

if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
  echo "wine-run.sh: no wine and wineserver on the PATH: $wine32" >&2
  exit 125
fi

# The Wine server outlives the program that starts it and keeps that
# program's open files and limits: a pipe read by CTest would stay open, a
# file-size limit would make the server fail. So it is started here, once,
# detached from all of them, and it ends after a minute without programs. A
# library that a test preloads into the program (LD_PRELOAD) does not reach
# the server, nor the check below.
detached() {
  (ulimit -S -f unlimited 2>/dev/null; exec env -u LD_PRELOAD "$@") </dev/null 2>/dev/null 9>&-
}
# Wine's own 32-bit cmd.exe reports the processor that it runs on as x86.
# Without Wine's 32-bit half (wine32) it does not run, or runs as 64-bit. It
# echoes a word of this run's too, which only a cmd.exe that ran can give
# back.
runs_32bit() {
  local cmd='C:\windows\system32\cmd.exe' word="run$$-$RANDOM"
  [[ -e $WINEPREFIX/drive_c/windows/syswow64/cmd.exe ]] && cmd='C:\windows\syswow64\cmd.exe'
  [[ $(detached wine "$cmd" /c "echo %PROCESSOR_ARCHITECTURE% $word" | tr -d '\r') == "x86 $word" ]]
}
# Whether the prefix holds anything but the lock. Wine writes the registry
# (system.reg) only when its server saves it, some seconds after the prefix is
# made, so the registry cannot tell a new prefix from none.
prefix_made() {
  [[ -n $(find "$WINEPREFIX" -mindepth 1 -maxdepth 1 ! -name .modarith-lock -print -quit) ]]
}
# The server, if none runs yet; then the prefix, if it is not made yet.
start_server() {
  detached wineserver -p60 >/dev/null || true
  prefix_made || detached wine cmd.exe /c exit 0 >/dev/null || true
}
# Each run first checks that Wine runs a 32-bit program. A prefix that Wine
# made without its 32-bit half stays broken once wine32 is installed
# (kernel32.dll does not load). So a prefix of this script's own that fails
# the check is made anew, once; the error names any other prefix.
mkdir -p "$WINEPREFIX"
runs=
{
  flock 9
  made_before=
  prefix_made && made_before=1
  start_server
  if runs_32bit; then
    runs=1
  elif [[ -n $own_prefix && -n $made_before ]]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    find "$WINEPREFIX" -mindepth 1 -maxdepth 1 ! -name .modarith-lock -exec rm -rf {} +
    start_server
    ! runs_32bit || runs=1
  fi
} 9>"$WINEPREFIX/.modarith-lock"

if [[ -z $runs ]]; then
  if [[ -n $own_prefix ]]; then
    echo "wine-run.sh: Wine runs no 32-bit Windows program here: $wine32" >&2
  else
    echo "wine-run.sh: Wine runs no 32-bit Windows program in the prefix $WINEPREFIX: $wine32, and remove a prefix made without wine32" >&2
  fi
  exit 125
fi
[[ ${1:-} == --check ]] && exit 0
exec wine "$@"
