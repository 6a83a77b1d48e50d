#!/usr/bin/env python3
"""Times one build's mulmod in cycles per pass against its yardsticks, and writes
the run as JSON. The method, and why: bench/README.md.

  time_mulmod.py [--json FILE] [BUILD_DIR]

BUILD_DIR: a build folder (default: build/default); a Windows build
(BUILD_DIR/mulmod.exe) is run under Wine, yardsticks too. --json also writes
the run to FILE, refused or not. Exits with 3 when refused.
Settings, in the environment:
  RUNS=21            rounds
  MIN_ROUNDS=        rounds that must count (default: two thirds of RUNS)
  CONTROL=1.85-2.15  the control's range, in floors, for a round to count
  TRIES=3            processors to try, fastest floor first
  CPU=               the processor to pin to: by default the one on which the
                     floor runs fastest; CPU=N that one and no other,
                     CPU=none pins nothing
"""
import argparse
import glob
import json
import os
import re
import statistics
import subprocess
import sys
import time

import processor

HERE = os.path.dirname(os.path.abspath(__file__))
# The programs of a round, as the results name them; "start" is the floor with
# no pass, the time of starting a program.
LOOPS = ("mulmod", "select", "control", "floor", "start")


def cmake_value(pattern, name):
    """set(NAME "VALUE") from the first CMake file matching PATTERN."""
    for path in sorted(glob.glob(pattern)):
        with open(path) as f:
            match = re.search(rf'^set\({name} "(.*)"\)$', f.read(), re.M)
        if match:
            return match.group(1)
    return "?"


def fastest_cycles(rounds):
    """Cycles per pass from each program's fastest time over the rounds that
    count: a disturbance only adds time, so each fastest time is the nearest
    to that program's undisturbed cost, the floor's and the start's too."""
    counting = [r for r in rounds if r["counts"]]
    fastest = {loop: min(r["seconds"][loop] for r in counting) for loop in LOOPS}
    unit = fastest["floor"] - fastest["start"]
    return {loop: (fastest[loop] - fastest["start"]) / unit for loop in ("mulmod", "select", "control")}


def build_of(build):
    """The build: its compiler, target, type, and how mulmod/main.cpp was
    compiled (from compile_commands.json, or else the cached flags)."""
    compiler = (cmake_value(f"{build}/CMakeFiles/*/CMakeCXXCompiler.cmake", "CMAKE_CXX_COMPILER_ID")
                + " " + cmake_value(f"{build}/CMakeFiles/*/CMakeCXXCompiler.cmake",
                                    "CMAKE_CXX_COMPILER_VERSION"))
    target = (cmake_value(f"{build}/CMakeFiles/*/CMakeSystem.cmake", "CMAKE_SYSTEM_NAME") + " "
              + cmake_value(f"{build}/CMakeFiles/*/CMakeSystem.cmake", "CMAKE_SYSTEM_PROCESSOR"))
    cache = {}
    if os.path.isfile(f"{build}/CMakeCache.txt"):
        with open(f"{build}/CMakeCache.txt") as f:
            for line in f:
                match = re.match(r"^([A-Za-z_0-9]+):[A-Z]+=(.*)$", line.rstrip("\n"))
                if match:
                    cache[match.group(1)] = match.group(2)
    build_type = cache.get("CMAKE_BUILD_TYPE", "")
    options = None
    if os.path.isfile(f"{build}/compile_commands.json"):
        with open(f"{build}/compile_commands.json") as f:
            for entry in json.load(f):
                if entry["file"].endswith("mulmod/main.cpp"):
                    words = entry["command"].split()[1:]
                    kept = [w for i, w in enumerate(words)
                            if w not in ("-o", "-c") and (i == 0 or words[i - 1] not in ("-o", "-c"))]
                    options = " ".join(kept)
    if options is None:
        options = " ".join(filter(None, (cache.get("CMAKE_CXX_FLAGS", ""),
                                         cache.get(f"CMAKE_CXX_FLAGS_{build_type.upper()}", ""))))
    return {"build": os.path.basename(build), "compiler": compiler, "target": target,
            "build_type": build_type, "compile_options": options}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--json", metavar="FILE", help="also write the run there, refused or not")
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build", "default"),
                        metavar="BUILD_DIR")
    args = parser.parse_args()
    json_path = args.json
    build = os.path.abspath(args.build)
    runs = int(os.environ.get("RUNS") or 21)
    min_rounds = int(os.environ.get("MIN_ROUNDS") or (2 * runs + 2) // 3)
    low, high = map(float, (os.environ.get("CONTROL") or "1.85-2.15").split("-"))
    tries = int(os.environ.get("TRIES") or 3)
    chosen = os.environ.get("CPU") or None

    windows = os.path.exists(f"{build}/mulmod.exe")
    suffix = ".exe" if windows else ""
    wine = [os.path.join(HERE, "..", "cmake", "wine-run.sh")] if windows else []
    references = f"{build}/bench/mulmod_references{suffix}"
    commands = {"mulmod": [f"{build}/mulmod{suffix}"], "select": [references, "select"],
                "control": [references, "control"], "floor": [references, "floor"],
                "start": [references, "floor", "0"]}
    for command in commands.values():
        if not os.access(command[0], os.X_OK):
            sys.exit(f"no {command[0]}: build it first")
    described = build_of(build)
    if windows:
        described["target"] += ", under Wine"

    def seconds(loop, cpu):
        pin = (lambda: os.sched_setaffinity(0, {int(cpu)})) if cpu is not None else None
        start = time.perf_counter()
        subprocess.run(wine + commands[loop], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       preexec_fn=pin, check=True)
        return time.perf_counter() - start

    # Another load on the same core slows every program pinned there, and
    # /proc/stat does not show it; a disturbance only adds time. So the
    # processors are tried in the order of their fastest floor (a quarter of
    # the passes, twice on each).
    def probe(cpu):
        start = time.perf_counter()
        subprocess.run(wine + commands["floor"] + ["209614284"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, preexec_fn=lambda: os.sched_setaffinity(0, {cpu}),
                       check=True)
        return time.perf_counter() - start

    order = []
    if chosen is None:
        probes = {str(cpu): min(probe(cpu), probe(cpu)) for cpu in sorted(os.sched_getaffinity(0))}
        order = sorted(probes, key=probes.get)
        print("floor probes, fastest first: "
              + ", ".join(f"{cpu} {probes[cpu]:.3f} s" for cpu in order[:6]))

    tried, rounds, refused = [], [], True
    where = processor.name(None)
    for attempt in range(tries):
        cpu = None if chosen == "none" else chosen or (order[attempt] if attempt < len(order) else None)
        if chosen != "none" and cpu is None:
            break
        where = processor.name(cpu)
        print(f"processor {cpu if cpu is not None else '(not pinned)'}: {processor.text(where)}")
        print(f"build {build} ({described['compiler']}, {described['target']}, "
              f"{described['build_type'] or 'no build type'}); a round counts where the control "
              f"takes {low} to {high} floors")
        for loop in LOOPS:  # a warm-up run of each
            seconds(loop, cpu)
        rounds = []
        print("round  " + "  ".join(f"{loop:>7}" for loop in LOOPS) + "  | cycles per pass: mulmod  select  control")
        for i in range(runs):
            taken = {}
            for j in range(len(LOOPS)):  # in turns, each round starting with the next
                loop = LOOPS[(i + j) % len(LOOPS)]
                taken[loop] = seconds(loop, cpu)
            unit = taken["floor"] - taken["start"]
            cycles = {loop: (taken[loop] - taken["start"]) / unit for loop in ("mulmod", "select", "control")}
            counts = low <= cycles["control"] <= high
            rounds.append({"seconds": taken, "cycles": cycles, "counts": counts})
            print(f"{i + 1:5d}  " + "  ".join(f"{taken[loop]:7.4f}" for loop in LOOPS)
                  + f"  |                 {cycles['mulmod']:.2f}    {cycles['select']:.2f}    "
                  + f"{cycles['control']:.2f}" + ("" if counts else "  disturbed"))
        counted = sum(r["counts"] for r in rounds)
        tried.append({"cpu": cpu or "none", "rounds": runs, "counted": counted})
        if counted >= min_rounds:
            refused = False
            break
        print(f"disturbed: only {counted} of {runs} rounds had the control within {low}-{high} "
              f"floors (at least {min_rounds} must)")
        if chosen is not None:
            break

    result = dict(described, processor=where, control_range=[low, high], min_rounds=min_rounds,
                  tries=tried, refused=refused, rounds=rounds, cycles=None)
    if not refused:
        counting = [r for r in rounds if r["counts"]]
        result["cycles"] = {loop: statistics.median(r["cycles"][loop] for r in counting)
                            for loop in ("mulmod", "select", "control")}
        c, f = result["cycles"], fastest_cycles(rounds)
        print(f"cycles per pass, medians of the {len(counting)} rounds that count, on "
              f"{processor.text(where)}:\n  mulmod {c['mulmod']:.2f}, add-and-select "
              f"{c['select']:.2f}, control {c['control']:.2f} (floor 1); from the fastest runs: mulmod "
              f"{f['mulmod']:.2f}, add-and-select {f['select']:.2f}, control {f['control']:.2f}")
    else:
        print("refused: no processor gave a quiet run; no figures")
    if json_path:
        with open(json_path, "w") as f:
            json.dump(result, f, indent=1)
            f.write("\n")
    return 3 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
