#!/usr/bin/env bash
# Remakes bench/README.md's tables and pictures from one run on this processor
# (how, and what it needs: bench/README.md): the benchmark suite of the default
# build, bench/time_mulmod.py on each build of mulmod that is there, then
# bench/report.py on all that bench/results/ holds. A run rewrites the results
# of its own kind of processor in results/ and leaves the other kinds. In its
# own kind's folder, the timings of a build that is not there stay as an
# earlier run left them, and the run names them.
#
#   bench/remake.sh              the full run, into bench/
#   bench/remake.sh --quick DIR  a short filtered run, into DIR: a check that
#                                the whole chain works, not a measurement
# RUNS, CPU and the other settings of time_mulmod.py are handed on to it.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
out=$here quick=
if [[ ${1:-} == --quick && $# -eq 2 ]]; then
  quick=1 out=$2
elif [[ $# -gt 0 ]]; then
  echo "usage: remake.sh [--quick DIR]" >&2
  exit 2
fi

# Debian's python3-matplotlib belongs to the system's python3, which may not be
# the first on the PATH.
python=
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import matplotlib' 2>/dev/null; then
    python=$candidate
    break
  fi
done
[[ -n $python ]] || { echo "remake.sh: no python3 with matplotlib (python3-matplotlib)" >&2; exit 2; }
benchmarks=$root/build/default/bench/benchmarks
[[ -x $benchmarks ]] || { echo "no $benchmarks: build the benchmarks preset first" >&2; exit 2; }

cpu=${CPU:-}
[[ -n $cpu ]] || cpu=$("$python" "$here/processor.py" quietest)
pin=()
[[ $cpu == none ]] || pin=(taskset -c "$cpu")
[[ $cpu == none ]] && cpu=
# shellcheck disable=SC2086 # an empty $cpu is none: the first processor
named=$("$python" "$here/processor.py" name $cpu)
kind=$("$python" -c 'import json, sys; print(json.load(sys.stdin)["kind"])' <<<"$named")
work=$out/results/$kind
mkdir -p "$work"
printf '%s\n' "$named" >"$work/processor.json"
echo "results of $kind (processor ${cpu:-not pinned}) in $work" >&2

# The suite less mulmod's loops over operand ratios; then those alone, repeated
# in random interleaving, so that a disturbance falls on all alike.
ratios='BM_MulModAdding(Branch|Select|Floor|Control)'
options=(--benchmark_filter="-$ratios")
ratio_options=(--benchmark_filter="$ratios" --benchmark_repetitions=7)
if [[ -n $quick ]]; then
  options=(--benchmark_filter='BM_MulMod(Halving|Adding)/(10|100|1000)$|BM_FibMod.*/(50|256|4096)$'
           --benchmark_min_time=0.001)
  ratio_options=(--benchmark_filter="$ratios" --benchmark_repetitions=2 --benchmark_min_time=0.001)
  export RUNS=${RUNS:-1}
fi
"${pin[@]}" "$benchmarks" --benchmark_out="$work/benchmarks.json" --benchmark_out_format=json \
  "${options[@]}" >&2
"${pin[@]}" "$benchmarks" --benchmark_out="$work/ratios.json" --benchmark_out_format=json \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  "${ratio_options[@]}" >&2

# Each build whose mulmod and yardsticks are there. A refused run (status 3:
# no quiet processor) is kept as such: the report says so.
builds=(default clang clang-default linux-x86 linux-x86-clang windows-x86)
for build in "${builds[@]}"; do
  dir=$root/build/$build
  why=
  [[ -e $dir/bench/mulmod_references || -e $dir/bench/mulmod_references.exe ]] ||
    why="build/$build is not built"
  [[ -n $quick && $build != default ]] && why="a short run times the default build alone"
  if [[ -n $why ]]; then
    [[ ! -e $work/mulmod-$build.json ]] || echo "kept mulmod-$build.json of an earlier run: $why" >&2
    continue
  fi
  echo "time_mulmod.py build/$build" >&2
  status=0
  "$python" "$here/time_mulmod.py" --json "$work/mulmod-$build.json" "$dir" >&2 || status=$?
  [[ $status -eq 0 || $status -eq 3 ]] || exit "$status"
done

"$python" "$here/report.py" --results "$out/results" --current "$kind" --builds "${builds[*]}" \
  --seconds "$SECONDS" --out "$out"
echo "wrote $out/README.md" >&2
