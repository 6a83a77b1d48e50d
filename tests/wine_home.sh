#!/usr/bin/env bash
# Checks that Wine, as cmake/wine-run.sh starts it, writes nothing into the
# home folder. HOME is an empty folder, and the Wine prefix is new. A first
# run makes the prefix; then the Wine server is ended, and a second run
# follows. HOME must still be empty, and each run must print the program's
# text.
#
#   wine_home.sh WINE_RUN PROGRAM.exe NAME
set -u
[[ $# -eq 3 ]] || { echo "usage: wine_home.sh WINE_RUN PROGRAM.exe NAME" >&2; exit 2; }
wine_run=$1 program=$2 name=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=expected.sh
source "$here/expected.sh"
work=$(mktemp -d)
export WINEPREFIX=$work/prefix
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/home"
printf '%b' "${expected_output[$name]//\\n/\\r\\n}" >"$work/expected"
failures=0
for run in first second; do
  HOME=$work/home "$wine_run" "$program" </dev/null >"$work/stdout" 2>"$work/stderr"
  status=$?
  if [[ $status -ne 0 ]] || ! cmp -s "$work/expected" "$work/stdout"; then
    echo "FAIL [$name wine-home]: the $run run gave status $status and not the program's text:" >&2
    head -c 300 "$work/stderr" >&2
    failures=$((failures + 1))
  fi
  # End the server, as it ends by itself a minute after its last program.
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
done
if ! found=$(find "$work/home" -mindepth 1 2>&1); then
  echo "FAIL [$name wine-home]: find failed: $found" >&2
  failures=$((failures + 1))
elif [[ -n $found ]]; then
  echo "FAIL [$name wine-home]: Wine wrote into the home folder:" >&2
  echo "$found" | sed "s|$work/home|~|" | head -n 8 >&2
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] || exit 1
echo "ok [$name wine-home: HOME still empty after two runs]"
