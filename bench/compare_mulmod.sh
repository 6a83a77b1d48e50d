#!/usr/bin/env bash
# Times the whole mulmod run against the reference loop that carries one
# addition and one select per pass (bench/mulmod_adding_reference.cpp), in one
# paired run: the two programs take turns, RUNS times each, after one warm-up
# run of each. Prints every pair, then the median time of each program and
# the median of the ratios mulmod / reference.
#
#   bench/compare_mulmod.sh [BUILD_DIR]     (default: build/default; RUNS=21)
set -euo pipefail
export LC_ALL=C
build=${1:-build/default}
runs=${RUNS:-21}
program=$build/mulmod
reference=$build/bench/mulmod_adding_reference
for binary in "$program" "$reference"; do
  [[ -x $binary ]] || { echo "no $binary: build the default preset first" >&2; exit 2; }
done

# Wall-clock seconds of one run; mulmod's closing read ends at end of input.
seconds_of() {
  local start=$EPOCHREALTIME
  "$1" </dev/null >/dev/null
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

seconds_of "$program" >/dev/null
seconds_of "$reference" >/dev/null
pairs=$(mktemp)
trap 'rm -f "$pairs"' EXIT
echo "run  mulmod  reference  ratio"
for ((i = 1; i <= runs; i++)); do
  if ((i % 2)); then  # alternate which goes first
    p=$(seconds_of "$program")
    r=$(seconds_of "$reference")
  else
    r=$(seconds_of "$reference")
    p=$(seconds_of "$program")
  fi
  echo "$p $r" >>"$pairs"
  awk -v i="$i" -v p="$p" -v r="$r" 'BEGIN { printf "%3d  %.3f   %.3f      %.3f\n", i, p, r, p / r }'
done
p=$(awk '{ print $1 }' "$pairs" | median)
r=$(awk '{ print $2 }' "$pairs" | median)
ratio=$(awk '{ print $1 / $2 }' "$pairs" | median)
printf 'median: mulmod %.3f s, reference %.3f s; median ratio mulmod / reference: %.3f\n' \
  "$p" "$r" "$ratio"
