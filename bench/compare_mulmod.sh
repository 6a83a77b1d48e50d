#!/usr/bin/env bash
# Times the whole mulmod run against its two yardsticks, in one paired run:
# the add-and-select loop (bench/mulmod_adding_reference.cpp) and the floor
# that carries one addition per pass (bench/mulmod_floor_reference.cpp). The
# three programs take turns, in a rotating order, RUNS times each after one
# warm-up run of each, all pinned to one processor. Prints every round, the
# median time of each program, and the medians of the ratios mulmod /
# add-and-select and mulmod / floor.
#
#   bench/compare_mulmod.sh [BUILD_DIR]   (default: build/default beside this
#                                          folder)
#   bench/compare_mulmod.sh --idlest-cpu  prints the processor it would choose
# Settings, in the environment:
#   RUNS=21     rounds
#   CPU=        the processor to pin to: by default the least busy one over
#               half a second before the run (from /proc/stat), said on the
#               first line; CPU=N chooses processor N, CPU=none pins nothing
# A Windows build (BUILD_DIR/mulmod.exe) is run under Wine.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The processor that was the least busy over half a second, by /proc/stat.
idlest_cpu() {
  local before
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 0.5
  paste <(echo "$before") <(grep '^cpu[0-9]' /proc/stat) | awk '
    { busy = ($13 + $14 + $15 + $18 + $19 + $20) - ($2 + $3 + $4 + $7 + $8 + $9)
      idle = ($16 + $17) - ($5 + $6)
      share = busy + idle > 0 ? busy / (busy + idle) : 1
      if (NR == 1 || share < best) { best = share; cpu = substr($1, 4) } }
    END { print cpu }'
}
if [[ ${1:-} == --idlest-cpu ]]; then
  idlest_cpu
  exit
fi

build=$(cd "${1:-$here/../build/default}" && pwd)
runs=${RUNS:-21}

suffix= runner=()
if [[ -e $build/mulmod.exe ]]; then
  suffix=.exe runner=("$here/../cmake/wine-run.sh")
fi
cpu=${CPU:-}
if [[ $cpu != none ]] && command -v taskset >/dev/null; then
  [[ -n $cpu ]] || cpu=$(idlest_cpu)
  runner=(taskset -c "$cpu" "${runner[@]}")
  echo "pinned to processor $cpu (CPU=N for another, CPU=none for none)"
else
  echo "not pinned to a processor"
fi
names=(mulmod add-and-select floor)
binaries=("$build/mulmod$suffix" "$build/bench/mulmod_adding_reference$suffix"
          "$build/bench/mulmod_floor_reference$suffix")
for binary in "${binaries[@]}"; do
  [[ -x $binary ]] || { echo "no $binary: build the preset first" >&2; exit 2; }
done

# Wall-clock seconds of one run; mulmod's closing read ends at end of input.
seconds_of() {
  local start=$EPOCHREALTIME
  "${runner[@]}" "$1" </dev/null >/dev/null
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for binary in "${binaries[@]}"; do
  seconds_of "$binary" >/dev/null
done
rounds=$(mktemp)
trap 'rm -f "$rounds"' EXIT
echo "run  mulmod  add-and-select  floor   mulmod/select  mulmod/floor"
for ((i = 0; i < runs; i++)); do
  times=()
  for ((j = 0; j < 3; j++)); do  # rotate which goes first
    k=$(((i + j) % 3))
    times[k]=$(seconds_of "${binaries[k]}")
  done
  echo "${times[*]}" >>"$rounds"
  awk -v i="$((i + 1))" -v p="${times[0]}" -v s="${times[1]}" -v f="${times[2]}" \
    'BEGIN { printf "%3d  %.3f   %.3f           %.3f   %.3f          %.3f\n", i, p, s, f, p / s, p / f }'
done
column_median() { awk -v c="$1" '{ print $c }' "$rounds" | median; }
printf 'median: %s %.3f s, %s %.3f s, %s %.3f s\n' \
  "${names[0]}" "$(column_median 1)" "${names[1]}" "$(column_median 2)" \
  "${names[2]}" "$(column_median 3)"
printf 'median ratio mulmod / add-and-select: %.3f\n' "$(awk '{ print $1 / $2 }' "$rounds" | median)"
printf 'median ratio mulmod / floor: %.3f\n' "$(awk '{ print $1 / $3 }' "$rounds" | median)"
