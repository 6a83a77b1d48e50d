#!/usr/bin/env bash
# Runs COMMAND and passes where it fails with status 1, having printed a line
# that PATTERN (an extended regular expression) matches in whole:
#   fails_with.sh PATTERN COMMAND...
# Any other status, a tool's error among them, fails.
#
# Its own probes (tests/mulmod_loop/CMakeLists.txt reads them, in the form
# of tests/probe_table.cmake), each on a command that prints a line and exits
# with a status, PATTERN being "FAIL x". Each row gives that status, the
# line, and what fails_with.sh must print as it fails ("-": it passes).
#   PROBE passes   | 1 | FAIL x          | -                                 | the status and the line
#   PROBE status-0 | 0 | FAIL x          | fails_with.sh: status 0, not 1    | a command that passes
#   PROBE status-2 | 2 | FAIL x          | fails_with.sh: status 2, not 1    | a command that breaks down
#   PROBE part     | 1 | FAIL x and more | fails_with.sh: no line is: FAIL x | the line in part
pattern=$1
shift
status=0
out=$("$@" 2>&1) || status=$?
printf '%s\n' "$out"
if [[ $status -ne 1 ]]; then
  echo "fails_with.sh: status $status, not 1" >&2
  exit 1
fi
if ! grep -qxE -- "$pattern" <<<"$out"; then
  echo "fails_with.sh: no line is: $pattern" >&2
  exit 1
fi
