#!/usr/bin/env bash
# Times the whole mulmod run in cycles per pass, in one paired run, against
# the add-and-select loop (bench/mulmod_adding_reference.cpp), beside a
# control of known cost (bench/mulmod_control_reference.cpp). Each is timed
# as a whole program and given in floors: its time over that of the floor
# (bench/mulmod_floor_reference.cpp), which carries one addition a pass, one
# cycle, the time of starting a program taken off both (the floor with no
# pass). The control carries two dependent additions a pass: a round in which
# it does not come out near 2 floors was disturbed, and does not count.
#
# The programs take turns, in a rotating order, RUNS times each after one
# warm-up run of each, all pinned to one processor, which is named from
# /proc/cpuinfo. A run with too few rounds that count is refused: it tries
# the next quiet processor, and after TRIES processors it prints no figures
# and exits with status 3.
#
#   bench/compare_mulmod.sh [--json FILE] [BUILD_DIR]
#       BUILD_DIR: a build folder (default: build/default beside this folder);
#       --json: also writes the run, machine-readable, to FILE (also when
#       refused)
#   bench/compare_mulmod.sh --idlest-cpu [EXCLUDED...]
#       prints the processor it would choose, other than those EXCLUDED
#   bench/compare_mulmod.sh --processor [CPU]
#       prints what /proc/cpuinfo says of processor CPU (default: the first)
# Settings, in the environment:
#   RUNS=21          rounds
#   MIN_ROUNDS=      rounds that must count (default: two thirds of RUNS)
#   CONTROL=1.85-2.15  the control's range, in floors, for a round to count
#   TRIES=3          processors to try
#   CPU=             the processor to pin to: by default the least busy one
#                    over half a second (from /proc/stat); CPU=N chooses
#                    processor N and no other, CPU=none pins nothing
# A Windows build (BUILD_DIR/mulmod.exe) is run under Wine, references too.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The processor that was the least busy over half a second, by /proc/stat,
# leaving out those given.
idlest_cpu() {
  local before
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 0.5
  paste <(echo "$before") <(grep '^cpu[0-9]' /proc/stat) | awk -v excluded=" $* " '
    { cpu = substr($1, 4)
      if (index(excluded, " " cpu " ")) next
      busy = ($13 + $14 + $15 + $18 + $19 + $20) - ($2 + $3 + $4 + $7 + $8 + $9)
      idle = ($16 + $17) - ($5 + $6)
      share = busy + idle > 0 ? busy / (busy + idle) : 1
      if (best == "" || share < best) { best = share; chosen = cpu } }
    END { print chosen }'
}
# What /proc/cpuinfo says of processor $1 (or of the first, unpinned): one
# "key=value" a line, for vendor, family, model, model_name, hypervisor.
processor_of() {
  awk -v want="${1:-}" -F': *' '
    /^processor/ { this = $2; if (want == "") want = this }
    this != want { next }
    /^vendor_id/ { vendor = $2 } /^cpu family/ { family = $2 } /^model\t/ { model = $2 }
    /^model name/ { name = $2 }
    /^flags/ { hypervisor = ($2 ~ /(^| )hypervisor( |$)/) ? "yes" : "no" }
    END { printf "vendor=%s\nfamily=%s\nmodel=%s\nmodel_name=%s\nhypervisor=%s\n",
                 vendor, family, model, name, hypervisor }' /proc/cpuinfo
}
field() { sed -n "s/^$1=//p" <<<"$2"; }
if [[ ${1:-} == --processor ]]; then
  processor_of "${2:-}"
  exit
fi
if [[ ${1:-} == --idlest-cpu ]]; then
  shift
  idlest_cpu "$@"
  exit
fi

json=
if [[ ${1:-} == --json ]]; then
  [[ $# -ge 2 ]] || { echo "usage: compare_mulmod.sh [--json FILE] [BUILD_DIR]" >&2; exit 2; }
  json=$2
  shift 2
fi
build=$(cd "${1:-$here/../build/default}" && pwd)
runs=${RUNS:-21}
min_rounds=${MIN_ROUNDS:-$(((2 * runs + 2) / 3))}
control_range=${CONTROL:-1.85-2.15}
control_low=${control_range%-*} control_high=${control_range#*-}
tries=${TRIES:-3}

suffix= wine=()
if [[ -e $build/mulmod.exe ]]; then
  suffix=.exe wine=("$here/../cmake/wine-run.sh")
fi
binaries=("$build/mulmod$suffix" "$build/bench/mulmod_adding_reference$suffix"
          "$build/bench/mulmod_control_reference$suffix" "$build/bench/mulmod_floor_reference$suffix"
          "$build/bench/mulmod_floor_reference$suffix")
arguments=("" "" "" "" 0)  # start: the floor with no pass
for binary in "${binaries[@]}"; do
  [[ -x $binary ]] || { echo "no $binary: build the preset first" >&2; exit 2; }
done
# The build's compiler and target, as CMake found them.
cmake_value() {  # NAME FILE...
  sed -n "s/^set($1 \"\(.*\)\")\$/\1/p" "${@:2}" 2>/dev/null | head -n 1
}
compiler=$(cmake_value CMAKE_CXX_COMPILER_ID "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake)
compiler="$compiler $(cmake_value CMAKE_CXX_COMPILER_VERSION "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake)"
target="$(cmake_value CMAKE_SYSTEM_NAME "$build"/CMakeFiles/*/CMakeSystem.cmake)"
target="$target $(cmake_value CMAKE_SYSTEM_PROCESSOR "$build"/CMakeFiles/*/CMakeSystem.cmake)"
[[ -z ${wine[*]} ]] || target="$target, under Wine"

json_string() { local s=${1//\\/\\\\}; s=${s//\"/\\\"}; printf '"%s"' "$s"; }

# Wall-clock seconds of one run of program $1; mulmod's closing read ends at
# end of input.
seconds_of() {
  local start=$EPOCHREALTIME
  # shellcheck disable=SC2086 # an empty argument is none
  "${runner[@]}" "${binaries[$1]}" ${arguments[$1]} </dev/null >/dev/null
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

rounds=$(mktemp)
trap 'rm -f "$rounds"' EXIT
tried=() tries_json=() refused=1
for ((try = 0; try < tries; try++)); do
  cpu=${CPU:-}
  runner=("${wine[@]}")
  if [[ $cpu != none ]] && command -v taskset >/dev/null; then
    [[ -n $cpu ]] || cpu=$(idlest_cpu "${tried[@]}")
    [[ -n $cpu ]] || break
    runner=(taskset -c "$cpu" "${wine[@]}")
  else
    cpu=
  fi
  processor=$(processor_of "$cpu")
  echo "processor ${cpu:-(not pinned)}: $(field vendor "$processor") family $(field family "$processor")" \
       "model $(field model "$processor"), $(field model_name "$processor")," \
       "hypervisor: $(field hypervisor "$processor")"
  echo "build $build ($compiler, $target); a round counts where the control takes $control_low to $control_high floors"

  for ((k = 0; k < ${#binaries[@]}; k++)); do
    seconds_of "$k" >/dev/null
  done
  : >"$rounds"
  echo "round  mulmod  select  control  floor   start   | cycles a pass: mulmod  select  control"
  for ((i = 0; i < runs; i++)); do
    times=()
    for ((j = 0; j < ${#binaries[@]}; j++)); do  # rotate which goes first
      k=$(((i + j) % ${#binaries[@]}))
      times[k]=$(seconds_of "$k")
    done
    # Shown, and kept in $rounds: the five times, the three cycles, whether
    # the round counts.
    awk -v i="$((i + 1))" -v low="$control_low" -v high="$control_high" -v t="${times[*]}" \
      -v rounds="$rounds" 'BEGIN {
      split(t, v, " "); unit = v[4] - v[5]
      p = (v[1] - v[5]) / unit; s = (v[2] - v[5]) / unit; c = (v[3] - v[5]) / unit
      counts = c >= low && c <= high
      printf "%5d  %.3f   %.3f   %.3f    %.3f   %.3f   |                %.2f    %.2f    %.2f%s\n",
             i, v[1], v[2], v[3], v[4], v[5], p, s, c, counts ? "" : "  disturbed"
      printf "%s %s %s %s %s %.4f %.4f %.4f %d\n", v[1], v[2], v[3], v[4], v[5], p, s, c, counts >> rounds
    }'
  done
  counted=$(awk '$9 == 1' "$rounds" | wc -l)
  tried+=("${cpu:-none}")
  tries_json+=("{\"cpu\": $(json_string "${cpu:-none}"), \"rounds\": $runs, \"counted\": $counted}")
  if [[ $counted -ge $min_rounds ]]; then
    refused=
    break
  fi
  echo "disturbed: only $counted of $runs rounds had the control within $control_low-$control_high" \
       "floors (at least $min_rounds must)"
  [[ -z ${CPU:-} ]] || break
  [[ $((try + 1)) -lt $tries ]] && echo "trying another processor"
done

counted_median() { awk -v c="$1" '$9 == 1 { print $c }' "$rounds" | median; }
if [[ -z $refused ]]; then
  mulmod_cycles=$(counted_median 6) select_cycles=$(counted_median 7)
  control_cycles=$(counted_median 8)
  printf 'cycles a pass, medians of the %d rounds that count, on %s family %s model %s (%s):\n' \
    "$counted" "$(field vendor "$processor")" "$(field family "$processor")" \
    "$(field model "$processor")" "$(field model_name "$processor")"
  printf '  mulmod %.2f, add-and-select %.2f, control %.2f (floor 1)\n' \
    "$mulmod_cycles" "$select_cycles" "$control_cycles"
else
  echo "refused: no processor gave a quiet run; no figures"
fi

if [[ -n $json ]]; then
  {
    echo "{"
    echo "  \"build\": $(json_string "$(basename "$build")"),"
    echo "  \"compiler\": $(json_string "$compiler"),"
    echo "  \"target\": $(json_string "$target"),"
    echo "  \"processor\": {\"cpu\": $(json_string "${cpu:-none}"),"
    for key in vendor family model model_name; do
      echo "    \"$key\": $(json_string "$(field "$key" "$processor")"),"
    done
    echo "    \"hypervisor\": $([[ $(field hypervisor "$processor") == yes ]] && echo true || echo false)},"
    echo "  \"control_range\": [$control_low, $control_high],"
    echo "  \"min_rounds\": $min_rounds,"
    printf -v tries_text '%s, ' "${tries_json[@]}"
    echo "  \"tries\": [${tries_text%, }],"
    echo "  \"refused\": $([[ -n $refused ]] && echo true || echo false),"
    echo "  \"rounds\": ["
    awk '{ printf "%s    {\"seconds\": {\"mulmod\": %s, \"select\": %s, \"control\": %s, \"floor\": %s, \"start\": %s}, \"cycles\": {\"mulmod\": %s, \"select\": %s, \"control\": %s}, \"counts\": %s}",
                  (NR > 1 ? ",\n" : ""), $1, $2, $3, $4, $5, $6, $7, $8, ($9 ? "true" : "false") }
         END { if (NR) print "" }' "$rounds"
    echo "  ],"
    if [[ -z $refused ]]; then
      echo "  \"cycles\": {\"mulmod\": $mulmod_cycles, \"select\": $select_cycles, \"control\": $control_cycles}"
    else
      echo "  \"cycles\": null"
    fi
    echo "}"
  } >"$json"
fi
[[ -z $refused ]] || exit 3
