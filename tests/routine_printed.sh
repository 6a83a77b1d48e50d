#!/usr/bin/env bash
# Whether a build of a program with one routine's result changed (CHANGE,
# the bits flipped, as tests/routines_printed.cmake gives it) prints the
# changed result where that routine's
# numbers stand, by printed_by in expected.sh, and every other number as it
# was: an operand ("-"), and another routine's result, unless printed_by says
# that it is made from this one's (NAME:FROM), which must then change too.
# The text around the numbers must be the output's, with the mismatch marker
# after it where printed_on_mismatch gives the program one. It must end with
# status 0 and say nothing on standard error.
#
#   routine_printed.sh ROUTINE NAME CHANGE -- COMMAND [ARG...]
#
# E2E_TIMEOUT (in seconds, 30 by default) bounds the run.
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=expected.sh
source "$here/expected.sh"
[[ $# -ge 5 && $3 =~ ^[0-9]+$ && $4 == -- ]] ||
  { echo "usage: routine_printed.sh ROUTINE NAME CHANGE -- COMMAND [ARG...]" >&2; exit 2; }
routine=$1 name=$2 CHANGE=$3
shift 4
failures=0
fail() {
  echo "FAIL [$name printed $routine]: $*" >&2
  failures=$((failures + 1))
}
[[ -n ${expected_output[$name]+set} && -n ${printed_by[$name]+set} ]] ||
  { echo "no output or printed_by for '$name' in expected.sh" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
timeout -k 2 "${E2E_TIMEOUT:-30}" "$@" </dev/null >"$work/stdout" 2>"$work/stderr"
status=$?
[[ $status -eq 0 ]] || fail "exit status $status, not 0"
[[ -s $work/stderr ]] && fail "unexpected standard error: $(head -c 200 "$work/stderr")"

mapfile -t want < <(printf '%b' "${expected_output[$name]}" | grep -oE -- '-?[0-9]+')
mapfile -t got < <(grep -aoE -- '-?[0-9]+' "$work/stdout")
read -ra by <<<"${printed_by[$name]}"
[[ ${#by[@]} -eq ${#want[@]} ]] ||
  { echo "expected.sh: printed_by[$name] names ${#by[@]} numbers, and the output has ${#want[@]}" >&2; exit 2; }
if [[ ${#got[@]} -ne ${#want[@]} ]]; then
  fail "${#got[@]} numbers printed, not ${#want[@]}: $(tr '\n' ' ' <"$work/stdout")"
else
  found=
  for ((i = 0; i < ${#by[@]}; i++)); do
    own=${by[i]%%:*} from=":${by[i]#*:}:"
    [[ ${by[i]} == *:* ]] || from=
    if [[ $own == "$routine" ]]; then
      found=1
      [[ ${got[i]} -eq $((want[i] ^ CHANGE)) ]] ||
        fail "number $((i + 1)) is ${got[i]}, not $((want[i] ^ CHANGE)) ($routine's result, changed)"
    elif [[ $from == *":$routine:"* ]]; then
      [[ ${got[i]} -ne ${want[i]} ]] ||
        fail "number $((i + 1)) is still ${want[i]} ($own's result, made from $routine's, which changed)"
    elif [[ ${got[i]} -ne ${want[i]} ]]; then
      what="an operand"
      [[ $own != - ]] && what="$own's result"
      fail "number $((i + 1)) is ${got[i]}, not ${want[i]} ($what, which $routine does not make)"
    fi
  done
  [[ -n $found ]] || { echo "expected.sh: printed_by[$name] gives $routine no number" >&2; exit 2; }
fi
# The text around the numbers is the output's own, and the mismatch marker
# (printed_on_mismatch) follows where the program has one.
render() { printf '%b' "$1" | sed -E 's/-?[0-9]+/N/g'; }
want_text=$(render "${expected_output[$name]}${printed_on_mismatch[$name]-}"; echo .)
got_text=$(sed -E 's/\r$//; s/-?[0-9]+/N/g' "$work/stdout"; echo .)
[[ $got_text == "$want_text" ]] ||
  fail "the text around the numbers is $(printf %q "${got_text%.}"), not $(printf %q "${want_text%.}")"
[[ $failures -eq 0 ]] || exit 1
echo "ok [$name printed $routine]"
