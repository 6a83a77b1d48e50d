#!/usr/bin/env bash
# Remakes bench/README.md and its pictures from one run on this processor:
# the benchmark suite of the default build, then bench/compare_mulmod.sh on
# each build of mulmod that is there (the default one, and those of the
# clang, clang-default, linux-x86 and windows-x86 presets), then
# bench/report.py on all that bench/results/ holds.
#
# bench/results/ keeps one run per kind of processor, in a folder named for
# it (vendor-family-model, from /proc/cpuinfo): a run replaces the one of its
# own kind and leaves the others, so that the report sets the processors
# measured side by side. Its curves are those of this run's processor.
#
#   bench/remake.sh             the full run, into bench/ (several minutes)
#   bench/remake.sh --quick DIR a short filtered run, into DIR: a check that
#                               the whole chain works, not a measurement
# Build first: cmake --preset default && cmake --build --preset benchmarks,
# and any of the other presets whose mulmod is to be timed.
# RUNS, CPU and the other settings of compare_mulmod.sh are handed on to it.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
out=$here quick=
if [[ ${1:-} == --quick ]]; then
  [[ $# -eq 2 ]] || { echo "usage: remake.sh [--quick DIR]" >&2; exit 2; }
  quick=1 out=$2
elif [[ $# -gt 0 ]]; then
  echo "usage: remake.sh [--quick DIR]" >&2
  exit 2
fi
mkdir -p "$out"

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
pin=()
if [[ $cpu != none ]] && command -v taskset >/dev/null; then
  [[ -n $cpu ]] || cpu=$("$here/compare_mulmod.sh" --idlest-cpu)
  pin=(taskset -c "$cpu")
fi
[[ $cpu == none ]] && cpu=
processor=$("$here/compare_mulmod.sh" --processor "$cpu")
field() { sed -n "s/^$1=//p" <<<"$processor"; }
kind="$(field vendor)-$(field family)-$(field model)"
results=$out/results
work=$results/$kind
rm -rf "$work"
mkdir -p "$work"
echo "results of $kind (processor ${cpu:-not pinned}: $(field model_name)) in $work" >&2

# The suite, less mulmod's loops over operand ratios; then those alone, each
# repeated in turns with the others (random interleaving), so that a
# disturbance falls on all of them alike, and kept as medians.
ratios='BM_MulModAdding(Branch|Select|Floor|Control)'
options=(--benchmark_filter="-$ratios")
ratio_options=(--benchmark_filter="$ratios" --benchmark_repetitions=7)
if [[ -n $quick ]]; then
  options=(--benchmark_filter='BM_MulMod(Halving|Adding)/(10|100|1000)$|BM_FibMod.*/(50|256|4096)$'
           --benchmark_min_time=0.001)
  ratio_options=(--benchmark_filter="$ratios" --benchmark_repetitions=2 --benchmark_min_time=0.001)
  export RUNS=${RUNS:-1}
fi
echo "benchmarks${cpu:+ on processor $cpu}" >&2
"${pin[@]}" "$benchmarks" --benchmark_out="$work/benchmarks.json" --benchmark_out_format=json \
  "${options[@]}" >&2
"${pin[@]}" "$benchmarks" --benchmark_out="$work/ratios.json" --benchmark_out_format=json \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  "${ratio_options[@]}" >&2

compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' \
  "$root"/build/default/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
"$python" - "$work/run.json" "$("$compiler" --version | head -n 1)" \
  "cmake --preset default && cmake --build --preset benchmarks && bench/remake.sh" \
  "$cpu" "$processor" <<'EOF'
import json, sys, datetime
path, compiler, command, cpu, text = sys.argv[1:]
processor = dict(line.split("=", 1) for line in text.splitlines())
processor["hypervisor"] = processor["hypervisor"] == "yes"
processor["cpu"] = cpu or None
json.dump({"date": datetime.date.today().isoformat(), "processor": processor,
           "benchmarks_compiler": compiler, "command": command}, open(path, "w"), indent=2)
EOF

# Each build whose mulmod and references are there, each on the processor
# that compare_mulmod.sh chooses (CPU, if set). A refused run (status 3: no
# quiet processor) is kept as such: the report says so.
builds=(default clang clang-default linux-x86 windows-x86)
for build in "${builds[@]}"; do
  dir=$root/build/$build
  [[ -e $dir/bench/mulmod_control_reference || -e $dir/bench/mulmod_control_reference.exe ]] ||
    continue
  [[ -n $quick && $build != default ]] && continue
  echo "compare_mulmod.sh build/$build" >&2
  status=0
  "$here/compare_mulmod.sh" --json "$work/mulmod-$build.json" "$dir" |
    tee "$work/mulmod-$build.txt" >&2 || status=$?
  [[ $status -eq 0 || $status -eq 3 ]] || exit "$status"
done

"$python" "$here/report.py" --results "$results" --current "$kind" --builds "${builds[*]}" \
  --out "$out"
echo "wrote $out/README.md" >&2
