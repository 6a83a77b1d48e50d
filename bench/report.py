#!/usr/bin/env python3
"""Writes bench/README.md and its pictures from the runs in bench/results/.

  report.py --results DIR --current KIND [--builds "BUILD ..."] [--out DIR]

--results: a folder with one folder a kind of processor (bench/remake.sh
  names them vendor-family-model), each holding run.json (the processor and
  the compiler), benchmarks.json (the benchmark suite's JSON output),
  ratios.json (mulmod's loops over operand ratios, repeated in turns: their
  medians) and mulmod-BUILD.json (bench/compare_mulmod.sh --json, one a
  build).
--current: the kind whose benchmark curves are drawn: the run just made.
--builds: the order of the builds in mulmod's table.
--out: where README.md and the SVG pictures go (default: this folder).

Every figure and every operand in the report comes from these files, the
operands from the counters that each benchmark records: nothing in it is
typed in by hand. Families missing from a run (a filtered run) are left out.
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

# The fields of a benchmark's JSON entry that the library writes; the others
# are the counters that the benchmark records.
LIBRARY_FIELDS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type",
                  "repetitions", "repetition_index", "threads", "iterations", "real_time",
                  "cpu_time", "time_unit", "label", "aggregate_name", "aggregate_unit",
                  "error_occurred", "error_message"}



class Run:
    """The benchmarks of one JSON file: time per call, the counters each
    benchmark records, and the library's fits."""

    def __init__(self, *paths):
        self.times = {}  # name -> ns per call
        self.counters = {}  # name -> {counter: value}
        self.fits = {}  # family -> (coefficient in ns, big_o, rms)
        self.context = None
        for path in paths:
            if os.path.isfile(path):
                self.read(path)

    def read(self, path):
        """Adds one JSON file: its single runs, or, where the benchmarks were
        repeated, their medians."""
        with open(path) as f:
            data = json.load(f)
        self.context = self.context or data["context"]
        rms = {}
        for b in data["benchmarks"]:
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "BigO":
                    coefficient = b["cpu_coefficient"] * TO_NS[b.get("time_unit", "ns")]
                    self.fits[b["run_name"]] = [coefficient, b["big_o"], None]
                elif b.get("aggregate_name") == "RMS":
                    rms[b["run_name"]] = b["rms"]
                elif b.get("aggregate_name") == "median":
                    self.add(b["run_name"], b)
            else:
                self.add(b["name"], b)
        for family, value in rms.items():
            if family in self.fits:
                self.fits[family][2] = value

    def add(self, name, b):
        self.times[name] = b["cpu_time"] * TO_NS[b["time_unit"]]
        self.counters[name] = {k: v for k, v in b.items()
                               if k not in LIBRARY_FIELDS and isinstance(v, (int, float))}
        if b.get("run_type") == "aggregate":
            self.counters[name]["repetitions"] = b["repetitions"]

    def names(self, family):
        """The benchmarks FAMILY/n and FAMILY<...>, in the order of the run."""
        return [n for n in self.times
                if re.fullmatch(re.escape(family) + r"(/\d+|<.*>)?", n)]

    def series(self, family):
        """[(n, ns)] of FAMILY/n, in order of n."""
        points = []
        for name, ns in self.times.items():
            match = re.fullmatch(re.escape(family) + r"/(\d+)", name)
            if match:
                points.append((int(match.group(1)), ns))
        return sorted(points)

    def counter(self, family, key):
        """The value of counter KEY that FAMILY's benchmarks record, as an
        integer where it is one; None if they do not all record the same."""
        values = {self.counters[n].get(key) for n in self.names(family)}
        if len(values) != 1 or None in values:
            return None
        value = values.pop()
        return int(value) if float(value).is_integer() else value

    def has(self, *families):
        return all(self.series(f) for f in families)


def processor_text(p):
    """A processor as /proc/cpuinfo names it."""
    where = ", under a hypervisor" if p.get("hypervisor") else ""
    return f"{p['model_name']} ({p['vendor']} family {p['family']}, model {p['model']}{where})"


def processor_kind(p):
    return f"{p['vendor']}-{p['family']}-{p['model']}"


def load_kinds(results):
    """{kind: {"run": run.json, "benchmarks": Run or None, "mulmod": {build: json}}}"""
    kinds = {}
    for kind in sorted(os.listdir(results)):
        folder = os.path.join(results, kind)
        run_path = os.path.join(folder, "run.json")
        if not os.path.isfile(run_path):
            continue
        with open(run_path) as f:
            entry = {"run": json.load(f), "benchmarks": None, "mulmod": {}}
        if os.path.isfile(os.path.join(folder, "benchmarks.json")):
            entry["benchmarks"] = Run(os.path.join(folder, "benchmarks.json"),
                                      os.path.join(folder, "ratios.json"))
        for name in os.listdir(folder):
            match = re.fullmatch(r"mulmod-(.+)\.json", name)
            if match:
                with open(os.path.join(folder, name)) as f:
                    entry["mulmod"][match.group(1)] = json.load(f)
        kinds[kind] = entry
    return kinds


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


def plot(run, out, name, title, xlabel, families, labels, variable):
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
                      label=f"fit: {fit_text(fit, variable)}")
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


def native_remainder_text(kinds):
    """What the native remainder cost on each processor measured: constant
    where a constant fits it closely, otherwise how it grew."""
    sentences = []
    for kind, entry in kinds.items():
        run = entry["benchmarks"]
        if run is None or not run.has("BM_NativeRemainder"):
            continue
        points = run.series("BM_NativeRemainder")
        fit = run.fits.get("BM_NativeRemainder")
        rms = fit[2] if fit else None
        name = processor_text(entry["run"]["processor"])
        if rms is not None and rms <= 0.05:
            sentences.append(f"on {name} it took {time_text(fit[0])} whatever the number of "
                             f"digits (RMS of a constant fit {rms * 100:.0f} %)")
        else:
            error = f", RMS of a constant fit {rms * 100:.0f} %" if rms is not None else ""
            sentences.append(f"on {name} it went from {time_text(points[0][1])} at {points[0][0]} "
                             f"digit{'s' if points[0][0] != 1 else ''} to "
                             f"{time_text(points[-1][1])} at {points[-1][0]} (not constant{error})")
    return "; ".join(sentences)


def mulmod_table(kinds, order):
    """mulmod in cycles a pass for every build on every processor measured,
    the builds in ORDER first."""
    builds = [b for b in order if any(b in e["mulmod"] for e in kinds.values())]
    builds += sorted({b for e in kinds.values() for b in e["mulmod"]} - set(builds))
    measured = [k for k, e in kinds.items() if e["mulmod"]]
    if not builds:
        return ""
    header = "| build | " + " | ".join(f"mulmod / select / control on {k}" for k in measured) + " |"
    rows = [header, "|---|" + "---:|" * len(measured)]
    for build in builds:
        first = next(e["mulmod"][build] for e in kinds.values() if build in e["mulmod"])
        cells = [f"{build}: {first['compiler']}, {first['target']}"]
        for kind in measured:
            r = kinds[kind]["mulmod"].get(build)
            if r is None:
                cells.append("")
            elif r["refused"] or not r["cycles"]:
                cells.append("refused: disturbed")
            else:
                c = r["cycles"]
                counted = sum(1 for x in r["rounds"] if x["counts"])
                other = ("" if processor_kind(r["processor"]) == kind
                         else f" (on {processor_kind(r['processor'])})")
                cells.append(f"**{c['mulmod']:.2f}** / {c['select']:.2f} / {c['control']:.2f} "
                             f"({counted} of {len(r['rounds'])}){other}")
        rows.append("| " + " | ".join(cells) + " |")
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--results", required=True)
    parser.add_argument("--current", required=True)
    parser.add_argument("--builds", default="", help="the builds' order, separated by spaces")
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    kinds = load_kinds(args.results)
    if args.current not in kinds or kinds[args.current]["benchmarks"] is None:
        sys.exit(f"report.py: no run of {args.current} in {args.results}")
    current = kinds[args.current]
    run = current["benchmarks"]
    c = run.context
    parts = []

    def say(text):
        parts.append(text.strip("\n"))

    caches = ", ".join(f"L{k['level']} {k['type'].lower()} {k['size'] // 1024} KiB"
                       for k in c.get("caches", []))
    processors = "\n".join(f"- `{kind}`: {processor_text(e['run']['processor'])}, run on "
                           f"{e['run']['date']}" for kind, e in kinds.items())
    say(f"""
# Measurements

What each technique costs as its work grows, the fast method against the plain
one, and mulmod's whole run in cycles a pass. Everything below, tables and
pictures, was written by `bench/report.py` from the runs kept in `results/`,
one a kind of processor, each made by one command on such a processor:

```sh
{current['run']['command']}
```

Processors measured (the same command on another kind of processor adds
that kind beside these):

{processors}

The curves are those of the run on `{args.current}`, {current['run']['date']}:
{c['num_cpus']} processors at {c['mhz_per_cpu']} MHz ({caches}),
{current['run']['benchmarks_compiler']}, the benchmarks built by the default
preset (`-O3`). Google Benchmark's library was built as
`{c.get('library_build_type', '?')}`, which does not touch the measured code.
Each time is the processor time of one call; "fit" is the library's
least-squares fit of the stated cost, with its relative RMS error. The
pictures are log-log: a cost of n is a line of slope 1, a cost of lg n a
curve that flattens, and the dashed curves are the fits. Other processors'
curves differ in scale, and may differ in shape: each run's own figures are
in its `benchmarks.json`.
""")

    if run.has("BM_MulModHalving", "BM_MulModAdding"):
        a, b, m = (run.counter("BM_MulModAdding", "a"), run.counter("BM_MulModHalving", "b"),
                   run.counter("BM_MulModAdding", "m"))
        say(f"""
## Product a·n mod m

`mul_mod_halving(n, {b}, {m})` against `mul_mod_adding({a}, n, {m})`. Halving
costs one call per bit of n, repeated addition one pass per unit of n.

{plot(run, args.out, 'mulmod.svg', 'a·n mod m: halving against repeated addition', 'n',
      ['BM_MulModHalving', 'BM_MulModAdding'], ['mul_mod_halving', 'mul_mod_adding'], 'n')}

{table(run, 'n', ['BM_MulModHalving', 'BM_MulModAdding'], ['`mul_mod_halving`', '`mul_mod_adding`'])}
""")

    power = ["BM_PowModLtr/exp", "BM_PowModRtl/exp", "BM_PowModRepeated/exp"]
    power_names = ["pow_mod_ltr", "pow_mod_rtl", "pow_mod_repeated"]
    power_headers = [f"`{n}`" for n in power_names]
    if run.has(*power):
        base, m = run.counter(power[0], "base"), run.counter(power[0], "m")
        say(f"""
## Power {base}^exp mod {m}, as the exponent grows

exp = 2^k − 1, every bit 1. Both binary methods grow with the number of bits;
repeated multiplication with the exponent itself, each of its passes also
paying up to {base} subtractions.

{plot(run, args.out, 'powmod_exponent.svg', 'base^exp mod m, as exp grows', 'exp', power,
      power_names, 'exp')}

{table(run, 'exp', power, power_headers)}
""")
    by_m = ["BM_PowModLtr/m", "BM_PowModRtl/m", "BM_PowModRepeated/m"]
    if run.has(*by_m):
        exponent = run.counter(by_m[0], "exp")
        offsets = {m - run.counters[f"{by_m[0]}/{m}"]["base"] for m, _ in run.series(by_m[0])}
        base = f"(m − {int(offsets.pop())})" if len(offsets) == 1 else "base"
        say(f"""
## Power {base}^{exponent} mod m, as the modulus grows

m a prime near a power of 4. Every reduction is by repeated subtraction, so a
product near m² costs about m steps: all three methods grow linearly with m,
the binary ones with a reduction or two per bit of {exponent}, the plain one
with {exponent}.

{plot(run, args.out, 'powmod_modulus.svg', f'base^{exponent} mod m, as m grows', 'm', by_m,
      power_names, 'm')}

{table(run, 'm', by_m, power_headers)}
""")

    if run.has("BM_InverseModFibonacci"):
        family = "BM_InverseModFibonacci"
        say(f"""
## Inverse of F(k+1) modulo F(k)

Consecutive Fibonacci numbers are Euclid's worst case: every quotient is 1,
and the algorithm makes k passes, linear in k, that is logarithmic in m.
There is no plain method to set against it.

{plot(run, args.out, 'invmod.svg', 'inverse of F(k+1) mod F(k)', 'k', [family], ['inverse_mod'],
      'k')}

{table(run, 'k', [family], ['`inverse_mod`'],
       extra=lambda k: f"{k} (m = {int(run.counters[f'{family}/{k}']['m'])})")}
""")

    if run.has("BM_DigitsMod", "BM_NativeRemainder"):
        m = run.counter("BM_DigitsMod", "m")
        sizes = [n for n, _ in run.series("BM_DigitsMod")]
        say(f"""
## Remainder modulo {m} of a number of {sizes[0]} to {sizes[-1]} digits

Horner's rule pays one multiplication and one remainder per digit; the
native remainder is one division instruction, whose time is the processor's
affair: {native_remainder_text(kinds)}. What the digits buy is reach, not
speed: Horner's rule never forms a value above the number, and works the same
on digits of a number too long for any integer type.

{plot(run, args.out, 'digitmod.svg', 'remainder of a number of n digits', 'digits',
      ['BM_DigitsMod', 'BM_NativeRemainder'], ['digits_mod', 'native %'], 'digits')}

{table(run, 'digits', ['BM_DigitsMod', 'BM_NativeRemainder'], ['`digits_mod`', 'native `%`'])}
""")

    if run.has("BM_FibModBinary", "BM_FibModPlain"):
        m = run.counter("BM_FibModBinary", "m")
        binary, plain = dict(run.series("BM_FibModBinary")), dict(run.series("BM_FibModPlain"))
        both = sorted(set(binary) & set(plain))
        wins = [n for i, n in enumerate(both) if all(binary[k] < plain[k] for k in both[i:])]
        crossing = (f" In this run the plain recurrence is the faster below n = {wins[0]}, and"
                    f" binary powering from there on." if wins and wins[0] != both[0] else "")
        say(f"""
## F(n) mod {m}

Binary powering makes one pass per bit of n, but each pass reduces four
values of up to 3·{m - 1}² by repeated subtraction; the plain recurrence makes
one addition and one reduction per step.{crossing}

{plot(run, args.out, 'fibmod.svg', f'F(n) mod {m}', 'n',
      ['BM_FibModBinary', 'BM_FibModPlain'], ['fib_mod_binary', 'plain recurrence'], 'n')}

{table(run, 'n', ['BM_FibModBinary', 'BM_FibModPlain'], ['`fib_mod_binary`', 'plain recurrence'])}
""")

    rounds = sorted({len(r["rounds"]) for e in kinds.values() for r in e["mulmod"].values()})
    windows = sorted({tuple(r["control_range"]) for e in kinds.values()
                      for r in e["mulmod"].values()})
    window = " or ".join(f"{low}–{high}" for low, high in windows)
    say(f"""
## mulmod in cycles a pass

mulmod's run time is its adding loop, one pass per unit of its second factor,
each pass waiting for the one before. Why the loop has the shape it has, and
what each compiler makes of it, is said once, beside `mul_mod_adding` in
`mulmod/mulmod.hpp`.

`bench/compare_mulmod.sh` times the whole run of mulmod as a program, and
beside it, built by the same build, three loops of the same passes written in
assembly: the add-and-select loop (`select`, the obvious machine code for
"s += a; if (s >= m) s -= m;", an addition and a `cmov` a pass), the floor
(one addition a pass, no reduction: one cycle), and the control (two
dependent additions a pass: two cycles on any x86-64). They take turns, pinned
to one quiet processor, and each time, less the time of starting a program, is
given over the floor's of the same round: cycles a pass. A round whose control
is not within {window} was disturbed and does not count; a run with too few
rounds that count is refused, and is shown as such. Medians of the rounds that
count ({' or '.join(str(r) for r in rounds)} rounds a run; how many counted in
brackets):

{mulmod_table(kinds, args.builds.split())}
""")

    floor = run.times.get("BM_MulModAddingFloor")
    control = run.times.get("BM_MulModAddingControl")
    if floor and run.has("BM_MulModAddingBranch", "BM_MulModAddingSelect"):
        def by_ratio(family):
            rows = {}
            for name in run.names(family):
                counters = run.counters[name]
                rows[counters["a"] / counters["m"]] = run.times[name] / floor
            return rows
        branch = by_ratio("BM_MulModAddingBranch")
        built_in = by_ratio("BM_MulModAddingBranchBuiltIn")
        select = by_ratio("BM_MulModAddingSelect")
        passes = run.counter("BM_MulModAddingFloor", "passes")
        repetitions = run.counter("BM_MulModAddingFloor", "repetitions") or 1
        m = run.counter("BM_MulModAddingBranch", "m")
        rows = ["| a / m | branch | built in | add and select |", "|---|---:|---:|---:|"]
        for ratio in sorted(branch):
            near = [r for r in built_in if abs(r - ratio) < 1e-6]
            cells = [f"{ratio:.6g}", f"{branch[ratio]:.2f}",
                     f"{built_in[near[0]]:.2f}" if near else "",
                     f"{select[ratio]:.2f}" if ratio in select else ""]
            rows.append("| " + " | ".join(cells) + " |")
        control_text = ""
        if control:
            low, high = windows[0] if windows else (None, None)
            control_text = f" The control took {control / floor:.2f} floors in the same run"
            if low is not None and not low <= control / floor <= high:
                control_text += (f", outside {low}–{high}: the floor ran slow in this run, so"
                                 f" read these columns against one another, not as cycles.")
            else:
                control_text += "."
        say(f"""
The benchmark suite, on `{args.current}`, shows how much of this holds for
other operands: `mul_mod_adding` for {passes:,} passes modulo {m},
with a as a fraction of m, in cycles a pass (time over the floor's,
{time_text(floor)}), each the median of {repetitions} runs taken in turns
with the others.{control_text} "Branch" has the operands known only at run
time; "built in" has them known to the compiler, as in mulmod.

{chr(10).join(rows)}
""")

    with open(os.path.join(args.out, "README.md"), "w") as f:
        f.write("\n\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
