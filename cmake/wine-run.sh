#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in a Wine prefix under the
# system's temporary folder (WINEPREFIX, if set, names another), so that
# nothing is written to the home folder.
set -eu
export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/modarith-wine-$(id -u)}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko to install, and no desktop integration (winemenubuilder),
# which would write menus and file types into the home folder.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

# The Wine server outlives the program that starts it and keeps that
# program's open files and limits: a pipe read by CTest would stay open, a
# file-size limit would make the server fail. So it is started here, once,
# detached from all of them; the first program it serves creates the prefix.
# It ends after a minute without programs.
mkdir -p "$WINEPREFIX"
{
  flock 9
  if (ulimit -S -f unlimited 2>/dev/null; exec wineserver -p60) </dev/null >/dev/null 2>&1 9>&-; then
    (ulimit -S -f unlimited 2>/dev/null; exec wine cmd.exe /c exit 0) </dev/null >/dev/null 2>&1 9>&-
  fi
} 9>"$WINEPREFIX/.modarith-lock"

exec wine "$@"
