#!/usr/bin/env bash
# Runs COMMAND and passes where it fails with status 1, having printed a line
# that PATTERN (an extended regular expression) matches in whole:
#   fails_with.sh PATTERN COMMAND...
# Any other status, a tool's error among them, fails.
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
