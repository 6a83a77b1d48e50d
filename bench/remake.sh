#!/usr/bin/env bash
# Remakes bench/README.md and its pictures from one run: the benchmark suite of
# the default build, then bench/compare_mulmod.sh on each build of mulmod that
# is there (the default one, and those of the clang, linux-x86 and windows-x86
# presets), then bench/report.py on what they printed, which stays in
# bench/results/.
#
#   bench/remake.sh             the full run, into bench/ (a few minutes)
#   bench/remake.sh --quick DIR a short filtered run, into DIR: a check that
#                               the whole chain works, not a measurement
# Build the benchmarks first: cmake --preset default && cmake --build --preset benchmarks
# RUNS and CPU are handed on to compare_mulmod.sh.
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
# What the run printed is kept beside the report, so that bench/report.py can
# write it again from the same run.
work=$out/results
mkdir -p "$work"

options=()
if [[ -n $quick ]]; then
  options=(--benchmark_filter='BM_MulMod(Halving|Adding)/(10|100|1000)$|BM_FibMod.*/(50|256|4096)$'
           --benchmark_min_time=0.001)
  export RUNS=1
fi
cpu=${CPU:-}
pin=()
if [[ $cpu != none ]] && command -v taskset >/dev/null; then
  [[ -n $cpu ]] || cpu=$("$here/compare_mulmod.sh" --idlest-cpu)
  pin=(taskset -c "$cpu")
fi
echo "benchmarks${cpu:+ on processor $cpu}" >&2
"${pin[@]}" "$benchmarks" --benchmark_out="$work/benchmarks.json" --benchmark_out_format=json \
  "${options[@]}" >&2

# The compiler of a build folder, as CMake found it: its path, or with --name
# its kind and version ("GNU 12.2.0").
compiler_of() {  # [--name] build
  local what=CMAKE_CXX_COMPILER
  [[ $1 == --name ]] && { what=name; shift; }
  local file
  file=$(ls "$root/build/$1"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
  if [[ $what == name ]]; then
    sed -n 's/^set(CMAKE_CXX_COMPILER_\(ID\|VERSION\) "\(.*\)")$/\2/p' "$file" | paste -sd ' '
  else
    sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$file"
  fi
}

compare=()
for build_and_name in "default:native (x86-64)" "clang:native (x86-64)" \
  "linux-x86:32-bit Linux" "windows-x86:32-bit Windows, under Wine"; do
  build=${build_and_name%%:*} name=${build_and_name#*:}
  if [[ -e $root/build/$build/bench/mulmod_floor_reference || -e $root/build/$build/bench/mulmod_floor_reference.exe ]]; then
    [[ -n $quick && $build != default ]] && continue
    name="$name, $(compiler_of --name "$build")"
    echo "compare_mulmod.sh build/$build" >&2
    CPU=${cpu:-none} "$here/compare_mulmod.sh" "$root/build/$build" | tee "$work/$build.txt" >&2
    compare+=(--compare "$name=$work/$build.txt")
  fi
done

compiler=$(compiler_of default)
"$python" "$here/report.py" --benchmarks "$work/benchmarks.json" "${compare[@]}" \
  --compiler "$("$compiler" --version | head -n 1)" --out "$out" \
  --command "cmake --preset default && cmake --build --preset benchmarks && bench/remake.sh"
echo "wrote $out/README.md" >&2
