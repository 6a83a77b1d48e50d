#!/usr/bin/env python3
"""Writes bench/README.md and its pictures from one run of the measurements.

  report.py --benchmarks FILE [--compare BUILD=FILE ...] [--compiler TEXT]
            [--command TEXT] [--out DIR]

--benchmarks: the JSON output of the benchmark suite
  (--benchmark_out=FILE --benchmark_out_format=json).
--compare: the output of bench/compare_mulmod.sh for one build, named BUILD
  ("native (x86-64)", ...); as many as there are builds, in that order.
--compiler: the compiler that built the benchmarks, as its --version says.
--command: the command that remade the report, shown in it.
--out: where README.md and the SVG pictures go (default: this folder).

Every figure in the report comes from these files: nothing in it is typed in
by hand. Families missing from the run (a filtered run) are left out.
"""
import argparse
import json
import math
import os
import re
import sys

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402

# Pictures that do not change when the data does not: no date, fixed ids, text
# kept as text.
plt.rcParams.update({
    "svg.hashsalt": "modular-arithmetic",
    "svg.fonttype": "none",
    "font.size": 10,
    "axes.grid": True,
    "grid.alpha": 0.3,
})

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class Run:
    """The benchmarks of one JSON file: time per call, and the library's fits."""

    def __init__(self, path):
        with open(path) as f:
            data = json.load(f)
        self.context = data["context"]
        self.times = {}  # name -> ns per call
        self.fits = {}  # family -> (coefficient in ns, big_o, rms)
        rms = {}
        for b in data["benchmarks"]:
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "BigO":
                    coefficient = b["cpu_coefficient"] * TO_NS[b.get("time_unit", "ns")]
                    self.fits[b["run_name"]] = [coefficient, b["big_o"], None]
                elif b.get("aggregate_name") == "RMS":
                    rms[b["run_name"]] = b["rms"]
            else:
                self.times[b["name"]] = b["cpu_time"] * TO_NS[b["time_unit"]]
        for family, value in rms.items():
            if family in self.fits:
                self.fits[family][2] = value

    def series(self, family):
        """[(n, ns)] of FAMILY/n, in order of n."""
        points = []
        for name, ns in self.times.items():
            match = re.fullmatch(re.escape(family) + r"/(\d+)", name)
            if match:
                points.append((int(match.group(1)), ns))
        return sorted(points)

    def has(self, *families):
        return all(self.series(f) for f in families)


def time_text(ns):
    """A time per call with three significant digits and its unit."""
    if ns is None:
        return ""
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3), ("ns", 1.0)):
        if ns >= scale or unit == "ns":
            value = ns / scale
            digits = max(0, 2 - int(math.floor(math.log10(value)))) if value > 0 else 0
            return f"{value:.{digits}f} {unit}"
    return ""


def fit_text(fit, variable):
    if fit is None:
        return ""
    coefficient, big_o, rms = fit
    shape = {"lgN": f" · lg {variable}", "N": f" · {variable}", "(1)": ""}.get(big_o, f" · {big_o}")
    error = f" (RMS {rms * 100:.0f} %)" if rms is not None else ""
    return f"{time_text(coefficient)}{shape}{error}"


def fit_curve(fit, xs):
    coefficient, big_o, _ = fit
    shape = {"lgN": lambda n: math.log2(n), "N": lambda n: n, "(1)": lambda n: 1.0}[big_o]
    return [coefficient * shape(x) for x in xs]


def plot(run, out, name, title, xlabel, families, labels):
    """A log-log plot of time per call against the size of the work, one line
    per family, each with its fitted curve dashed."""
    figure, axes = plt.subplots(figsize=(6.4, 3.8))
    for family, label in zip(families, labels):
        points = run.series(family)
        if not points:
            continue
        xs = [x for x, _ in points]
        line, = axes.plot(xs, [y for _, y in points], "o-", label=label, markersize=4)
        fit = run.fits.get(family)
        if fit is not None and fit[1] in ("lgN", "N", "(1)"):
            dense = [xs[0] * (xs[-1] / xs[0]) ** (i / 60) for i in range(61)] if xs[-1] > xs[0] else xs
            axes.plot(dense, fit_curve(fit, dense), "--", color=line.get_color(), linewidth=1,
                      label=f"fit: {fit_text(fit, 'n')}")
    axes.set_xscale("log")
    axes.set_yscale("log")
    axes.set_xlabel(xlabel)
    axes.set_ylabel("time per call (ns)")
    axes.set_title(title)
    axes.legend(fontsize=8)
    figure.tight_layout()
    figure.savefig(os.path.join(out, name), format="svg", metadata={"Date": None})
    plt.close(figure)
    return f"![{title}]({name})"


def table(run, variable, families, headers, extra=None):
    """Rows of time per call by size, one column per family, and a fit row."""
    sizes = sorted({n for f in families for n, _ in run.series(f)})
    columns = [dict(run.series(f)) for f in families]
    lines = ["| " + " | ".join([variable] + headers) + " |",
             "|" + "---:|" * (len(headers) + 1)]
    for n in sizes:
        cells = [extra(n) if extra else str(n)] + [time_text(c.get(n)) for c in columns]
        lines.append("| " + " | ".join(cells) + " |")
    lines.append("| fit | " + " | ".join(fit_text(run.fits.get(f), variable) for f in families) + " |")
    return "\n".join(lines)


def read_compare(path):
    """The medians of one compare_mulmod.sh output."""
    text = open(path).read()
    medians = re.search(r"median: mulmod ([\d.]+) s, add-and-select ([\d.]+) s, floor ([\d.]+) s",
                        text)
    select = re.search(r"median ratio mulmod / add-and-select: ([\d.]+)", text)
    floor = re.search(r"median ratio mulmod / floor: ([\d.]+)", text)
    rounds = len(re.findall(r"^\s*\d+\s+[\d.]+", text, re.M))
    pinned = re.search(r"pinned to processor (\d+)", text)
    if not (medians and select and floor):
        sys.exit(f"report.py: {path} is not the output of compare_mulmod.sh")
    return {"times": [float(v) for v in medians.groups()], "select": float(select.group(1)),
            "floor": float(floor.group(1)), "rounds": rounds,
            "cpu": pinned.group(1) if pinned else None}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--benchmarks", required=True)
    parser.add_argument("--compare", action="append", default=[], metavar="BUILD=FILE")
    parser.add_argument("--compiler", default="")
    parser.add_argument("--command", default="bench/remake.sh")
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    run = Run(args.benchmarks)
    c = run.context
    parts = []

    def say(text):
        parts.append(text.strip("\n"))

    caches = ", ".join(f"L{k['level']} {k['type'].lower()} {k['size'] // 1024} KiB"
                       for k in c.get("caches", []))
    say(f"""
# Measurements

What each technique costs as its work grows, the fast method against the plain
one, and mulmod's whole run against the two loops that bound it. Everything
below, tables and pictures, was written by `bench/report.py` from one run:

```sh
{args.command}
```

What that run printed is kept in `results/`, from which `bench/report.py`
writes this page and its pictures again.

Run on {c['date'][:10]}: {c['num_cpus']} processors at {c['mhz_per_cpu']} MHz ({caches}),
{args.compiler or 'the default build'}, the benchmarks built by the default preset
(`-O3`). Google Benchmark's library was built as `{c.get('library_build_type', '?')}`,
which does not touch the measured code. Each time is the processor time of
one call; "fit" is the library's least-squares fit of the stated cost, with
its relative RMS error. The pictures are log-log: a cost of n is a line of
slope 1, a cost of lg n a curve that flattens, and the dashed curves are the
fits.
""")

    if run.has("BM_MulModHalving", "BM_MulModAdding"):
        say(f"""
## Product a·n mod m

a = 719115787, m = 917919737. Halving costs one call per bit of n, repeated
addition one pass per unit of n: at mulmod's n = 838457136 that is 31 calls
against 838 million passes.

{plot(run, args.out, 'mulmod.svg', 'a·n mod m: halving against repeated addition', 'n',
      ['BM_MulModHalving', 'BM_MulModAdding'], ['mul_mod_halving', 'mul_mod_adding'])}

{table(run, 'n', ['BM_MulModHalving', 'BM_MulModAdding'], ['`mul_mod_halving`', '`mul_mod_adding`'])}
""")

    power = ["BM_PowModLtr/exp", "BM_PowModRtl/exp", "BM_PowModRepeated/exp"]
    power_names = ["pow_mod_ltr", "pow_mod_rtl", "pow_mod_repeated"]
    power_headers = [f"`{n}`" for n in power_names]
    if run.has(*power):
        say(f"""
## Power 999^exp mod 1763, as the exponent grows

exp = 2^k − 1, every bit 1. Both binary methods grow with the number of bits;
repeated multiplication with the exponent itself, each of its passes also
paying up to 999 subtractions.

{plot(run, args.out, 'powmod_exponent.svg', 'base^exp mod m, as exp grows', 'exp', power, power_names)}

{table(run, 'exp', power, power_headers)}
""")
    by_m = ["BM_PowModLtr/m", "BM_PowModRtl/m", "BM_PowModRepeated/m"]
    if run.has(*by_m):
        say(f"""
## Power (m − 2)^179 mod m, as the modulus grows

m a prime near a power of 4. Every reduction is by repeated subtraction, so a
product near m² costs about m steps: all three methods grow linearly with m,
the binary ones with 11 or 13 reductions, the plain one with 179.

{plot(run, args.out, 'powmod_modulus.svg', 'base^179 mod m, as m grows', 'm', by_m, power_names)}

{table(run, 'm', by_m, power_headers)}
""")

    fibonacci = [0, 1]
    while len(fibonacci) < 47:
        fibonacci.append(fibonacci[-1] + fibonacci[-2])
    if run.has("BM_InverseModFibonacci"):
        say(f"""
## Inverse of F(k+1) modulo F(k)

Consecutive Fibonacci numbers are Euclid's worst case: every quotient is 1,
and the algorithm makes k passes, linear in k, that is logarithmic in m.
There is no plain method to set against it.

{plot(run, args.out, 'invmod.svg', 'inverse of F(k+1) mod F(k)', 'k',
      ['BM_InverseModFibonacci'], ['inverse_mod'])}

{table(run, 'k', ['BM_InverseModFibonacci'], ['`inverse_mod`'],
       extra=lambda k: f"{k} (m = {fibonacci[k]})")}
""")

    if run.has("BM_DigitsMod", "BM_NativeRemainder"):
        say(f"""
## Remainder modulo 97 of a number of 1 to 10 digits

Horner's rule pays one multiplication and one remainder per digit; the
native remainder is one instruction whatever the number. What the digits buy
is reach, not speed: Horner's rule never forms a value above the number, and
works the same on digits of a number too long for any integer type.

{plot(run, args.out, 'digitmod.svg', 'remainder of a number of n digits', 'digits',
      ['BM_DigitsMod', 'BM_NativeRemainder'], ['digits_mod', 'native %'])}

{table(run, 'digits', ['BM_DigitsMod', 'BM_NativeRemainder'], ['`digits_mod`', 'native `%`'])}
""")

    if run.has("BM_FibModBinary", "BM_FibModPlain"):
        binary, plain = dict(run.series("BM_FibModBinary")), dict(run.series("BM_FibModPlain"))
        both = sorted(set(binary) & set(plain))
        wins = [n for i, n in enumerate(both) if all(binary[k] < plain[k] for k in both[i:])]
        crossing = (f" In this run the plain recurrence is the faster below n = {wins[0]}, and"
                    f" binary powering from there on." if wins and wins[0] != both[0] else "")
        say(f"""
## F(n) mod 1111

Binary powering makes one pass per bit of n, but each pass reduces four
values of up to 3·1110² by repeated subtraction; the plain recurrence makes
one addition and one reduction per step.{crossing}

{plot(run, args.out, 'fibmod.svg', 'F(n) mod 1111', 'n',
      ['BM_FibModBinary', 'BM_FibModPlain'], ['fib_mod_binary', 'plain recurrence'])}

{table(run, 'n', ['BM_FibModBinary', 'BM_FibModPlain'], ['`fib_mod_binary`', 'plain recurrence'])}
""")

    say("""
## mulmod at the speed of its loop

mulmod's run time is its adding loop, 838,457,136 passes, each depending on
the one before: no pass can start before the last one's s is known, so the
loop runs at the speed of what one pass carries from s to the next s. Three
loops make the same passes:

- **add and select**, the obvious machine code for "s += a; if (s >= m)
  s -= m;": s + (a − m) and s + a are formed side by side, and a select
  (`cmov`) keeps one. A pass carries an addition and then the select.
  `bench/mulmod_adding_reference.cpp` is this loop in assembly.
- **a branch**, what `mul_mod_adding` is built as: s is compared with m − a,
  and a branch leads to one of two additions. The processor predicts the
  branch and goes on adding before the comparison is done, so a pass carries
  one addition. Whether pass k subtracts depends only on k·a mod m, a
  rotation pattern that the predictor learns.
- **the floor**, one addition per pass and nothing else, with no reduction
  at all (`bench/mulmod_floor_reference.cpp`): no loop that makes every pass
  can be faster.

What each compiler makes of the step is said in `mulmod/mulmod.hpp` and
`CMakeLists.txt`. GCC keeps the branch where it knows the operands, as in
mulmod, and is told not to make a select of it elsewhere. Clang makes a
select of any form of the step; Clang 15 and later are told to make it a
branch again, and to align every block of the unrolled loop. Clang 14, with
no such option, builds the select.
""")
    if args.compare:
        rows = ["| build | mulmod | add and select | floor | mulmod / select | mulmod / floor |",
                "|---|---:|---:|---:|---:|---:|"]
        rounds = set()
        for item in args.compare:
            name, _, path = item.partition("=")
            r = read_compare(path)
            rounds.add(r["rounds"])
            p, s, f = r["times"]
            rows.append(f"| {name} | {p:.3f} s | {s:.3f} s | {f:.3f} s | **{r['select']:.2f}** | "
                        f"{r['floor']:.2f} |")
        say(f"""
`bench/compare_mulmod.sh` times the whole run of mulmod against both loops
as whole programs, taking turns on one processor, the least busy one unless
`CPU=N` names another (`CPU=none` pins nothing); `RUNS` sets the number of
rounds. Medians of {'/'.join(str(r) for r in sorted(rounds))} rounds; the
ratios are the medians of each round's ratio:

{chr(10).join(rows)}
""")
    floor = run.times.get("BM_MulModAddingFloor")
    if floor and run.has("BM_MulModAddingBranch", "BM_MulModAddingSelect"):
        select = dict(run.series("BM_MulModAddingSelect"))
        rows = ["| a / m | branch | built in | add and select | branch / select | built in / select |",
                "|---|---:|---:|---:|---:|---:|"]
        branch_ratios, built_in_ratios = [], []
        for r, branch in run.series("BM_MulModAddingBranch"):  # r: a in millionths of m
            if r not in select:
                continue
            built_in = run.times.get(f"BM_MulModAddingBranchBuiltIn<{r // 1000}'{r % 1000:03d}>")
            branch_ratios.append(branch / select[r])
            cells = [f"{r / 1e6:g}", time_text(branch), time_text(built_in), time_text(select[r]),
                     f"{branch_ratios[-1]:.2f}", ""]
            if built_in:
                built_in_ratios.append(built_in / select[r])
                cells[-1] = f"{built_in_ratios[-1]:.2f}"
            rows.append("| " + " | ".join(cells) + " |")
        summary = ""
        if branch_ratios and built_in_ratios:
            summary = (f"With the operands known only at run time, the branch runs at "
                       f"{min(branch_ratios):.2f}–{max(branch_ratios):.2f} of the select over every "
                       f"ratio: the predictor learns each pattern. Built in, what varies is the code "
                       f"the compiler lays out around the branch for the operands it knows: from "
                       f"{min(built_in_ratios):.2f} to {max(built_in_ratios):.2f} of the select.")
        say(f"""
The benchmark suite shows how much of this holds for other operands:
`mul_mod_adding` for 10^7 passes modulo 917919737, with a as a fraction of m,
against the add-and-select loop and the floor ({time_text(floor)}). "Branch" has
the operands known only at run time; "built in" has them known to the
compiler, as in mulmod.

{chr(10).join(rows)}

{summary}
""")

    with open(os.path.join(args.out, "README.md"), "w") as f:
        f.write("\n\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
