#!/usr/bin/env python3
"""Writes the tables and pictures of bench/README.md from the runs in results/.

  report.py --results DIR --current KIND [--builds "BUILD ..."] [--seconds N] [--out DIR]

Each folder of DIR holds one kind of processor's run (bench/remake.sh):
processor.json, benchmarks.json and ratios.json (the benchmark suite) and
mulmod-BUILD.json (bench/time_mulmod.py). The curves are KIND's; --builds
orders mulmod's table; --seconds is how long the run took. The README's prose is its own: this script replaces only
what stands between a "<!-- begin NAME -->" line and its "<!-- end NAME -->",
and writes the result and the pictures to --out (default: bench/). It refuses
a suite built without optimisation, and shows such a build of mulmod as
refused.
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

import processor  # noqa: E402
from time_mulmod import fastest_cycles  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# Pictures that do not change when the data does not: no date, fixed ids, text
# kept as text.
plt.rcParams.update({"svg.hashsalt": "modular-arithmetic", "svg.fonttype": "none",
                     "font.size": 10, "axes.grid": True, "grid.alpha": 0.3})
# The README's regions that another script writes: mca, bench/mca_mulmod.py.
OTHERS_REGIONS = {"mca"}
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
# The fields of a benchmark's JSON entry that the library writes; the others
# are the counters that the benchmark records.
LIBRARY_FIELDS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type",
                  "repetitions", "repetition_index", "threads", "iterations", "real_time",
                  "cpu_time", "time_unit", "label", "aggregate_name", "aggregate_unit",
                  "error_occurred", "error_message"}


class Run:
    """The benchmarks of the suite's JSON files: time per call (the median
    where repeated), the counters each records, and the library's fits."""

    def __init__(self, *paths):
        self.times, self.counters, self.fits, self.context = {}, {}, {}, None
        for path in paths:
            if os.path.isfile(path):
                self.read(path)

    def read(self, path):
        with open(path) as f:
            data = json.load(f)
        self.context = self.context or data["context"]
        rms = {}
        for b in data["benchmarks"]:
            kind = b.get("aggregate_name") if b.get("run_type") == "aggregate" else "single"
            if kind == "BigO":
                self.fits[b["run_name"]] = [b["cpu_coefficient"] * TO_NS[b.get("time_unit", "ns")],
                                            b["big_o"], None]
            elif kind == "RMS":
                rms[b["run_name"]] = b["rms"]
            elif kind in ("median", "single"):
                name = b["run_name"] if kind == "median" else b["name"]
                self.times[name] = b["cpu_time"] * TO_NS[b["time_unit"]]
                self.counters[name] = {k: v for k, v in b.items()
                                       if k not in LIBRARY_FIELDS and isinstance(v, (int, float))}
                self.counters[name]["repetitions"] = b.get("repetitions", 1)
        for family, value in rms.items():
            if family in self.fits:
                self.fits[family][2] = value

    def names(self, family):
        return [n for n in self.times if re.fullmatch(re.escape(family) + r"(/\d+|<.*>)?", n)]

    def series(self, family):
        """[(n, ns)] of FAMILY/n, in order of n."""
        return sorted((int(m.group(1)), ns) for name, ns in self.times.items()
                      if (m := re.fullmatch(re.escape(family) + r"/(\d+)", name)))

    def counter(self, family, key):
        """The value of counter KEY that all of FAMILY's benchmarks record."""
        values = {self.counters[n].get(key) for n in self.names(family)}
        if len(values) != 1 or None in values:
            return None
        value = values.pop()
        return int(value) if float(value).is_integer() else value

    def has(self, *families):
        return all(self.series(f) for f in families)


def optimised(run):
    """Whether mulmod-BUILD.json's build was compiled with optimisation: the
    last -O option, as the compiler reads it, is not -O0 or -Og."""
    levels = re.findall(r"(?:^|\s)-O(\S*)", run.get("compile_options") or "")
    return bool(levels) and levels[-1] not in ("0", "g")


def time_text(ns):
    """A time with three significant digits and its unit."""
    if ns is None:
        return ""
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3), ("ns", 1.0)):
        if ns >= scale or unit == "ns":
            value = ns / scale
            digits = max(0, 2 - int(math.floor(math.log10(value)))) if value > 0 else 0
            return f"{value:.{digits}f} {unit}"


def fit_text(fit, variable):
    if fit is None:
        return ""
    coefficient, big_o, rms = fit
    shape = {"lgN": f" · lg {variable}", "N": f" · {variable}", "(1)": ""}.get(big_o, f" · {big_o}")
    error = f" (RMS {rms * 100:.0f} %)" if rms is not None else ""
    return f"{time_text(coefficient)}{shape}{error}"


def figure(run, out, name, title, variable, families, labels, extra=None):
    """A log-log picture of time per call against the size of the work, each
    fit dashed, and the same as a table with a fit row."""
    shapes = {"lgN": math.log2, "N": lambda n: n, "(1)": lambda n: 1.0}
    fig, axes = plt.subplots(figsize=(6.4, 3.8))
    for family, label in zip(families, labels):
        points = run.series(family)
        xs = [x for x, _ in points]
        line, = axes.plot(xs, [y for _, y in points], "o-", label=label, markersize=4)
        fit = run.fits.get(family)
        if fit and fit[1] in shapes and len(xs) > 1:
            dense = [xs[0] * (xs[-1] / xs[0]) ** (i / 60) for i in range(61)]
            axes.plot(dense, [fit[0] * shapes[fit[1]](x) for x in dense], "--", linewidth=1,
                      color=line.get_color(), label=f"fit: {fit_text(fit, variable)}")
    axes.set(xscale="log", yscale="log", xlabel=variable, ylabel="time per call (ns)", title=title)
    axes.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(os.path.join(out, name), format="svg", metadata={"Date": None})
    plt.close(fig)
    columns = [dict(run.series(f)) for f in families]
    rows = [f"| {variable} | " + " | ".join(f"`{label}`" for label in labels) + " |",
            "|" + "---:|" * (len(labels) + 1)]
    for n in sorted({n for c in columns for n in c}):
        rows.append(f"| {extra(n) if extra else n} | "
                    + " | ".join(time_text(c.get(n)) for c in columns) + " |")
    rows.append("| fit | " + " | ".join(fit_text(run.fits.get(f), variable) for f in families) + " |")
    return f"![{title}]({name})\n\n" + "\n".join(rows)


def load(results):
    """{kind: {"processor": ..., "suite": Run or None, "mulmod": {build: run}}}"""
    kinds = {}
    for kind in sorted(os.listdir(results)):
        folder = os.path.join(results, kind)
        if not os.path.isfile(os.path.join(folder, "processor.json")):
            continue
        with open(os.path.join(folder, "processor.json")) as f:
            entry = {"processor": json.load(f), "suite": None, "mulmod": {}}
        if os.path.isfile(os.path.join(folder, "benchmarks.json")):
            entry["suite"] = Run(os.path.join(folder, "benchmarks.json"),
                                 os.path.join(folder, "ratios.json"))
        for name in sorted(os.listdir(folder)):
            if match := re.fullmatch(r"mulmod-(.+)\.json", name):
                with open(os.path.join(folder, name)) as f:
                    entry["mulmod"][match.group(1)] = json.load(f)
        kinds[kind] = entry
    return kinds


def sections(kinds, current, order, out):
    """{NAME: text} for each region of the README."""
    entry = kinds[current]
    run, c = entry["suite"], entry["suite"].context
    suite_build = entry["mulmod"].get("default", {})
    found = {}
    found["processors"] = "\n".join(f"- `{kind}`: {processor.text(e['processor'])}, run on "
                                    f"{(e['suite'].context['date'][:10] if e['suite'] else '?')}"
                                    for kind, e in kinds.items())
    caches = ", ".join(f"L{k['level']} {k['type'].lower()} {k['size'] // 1024} KiB"
                       for k in c.get("caches", []))
    found["suite"] = (f"The curves are those of `{current}`, run on {c['date'][:10]}: {c['num_cpus']} "
                      f"processors at {c['mhz_per_cpu']} MHz ({caches}). The suite was built by "
                      f"{suite_build.get('compiler', '?')} as `{suite_build.get('build_type', '?')}` "
                      f"(`{suite_build.get('compile_options', '?')}`), and Google Benchmark's library "
                      f"as `{c.get('library_build_type', '?')}`.")

    if run.has("BM_MulModHalving", "BM_MulModAdding"):
        a, b, m = (run.counter("BM_MulModAdding", "a"), run.counter("BM_MulModHalving", "b"),
                   run.counter("BM_MulModAdding", "m"))
        found["mulmod"] = (f"`mul_mod_halving(n, {b}, {m})` against `mul_mod_adding({a}, n, {m})`.\n\n"
                           + figure(run, out, "mulmod.svg", "a·n mod m: halving against repeated addition",
                                    "n", ["BM_MulModHalving", "BM_MulModAdding"],
                                    ["mul_mod_halving", "mul_mod_adding"]))
    names = ["pow_mod_ltr", "pow_mod_rtl", "pow_mod_repeated"]
    by_exp = ["BM_PowModLtr/exp", "BM_PowModRtl/exp", "BM_PowModRepeated/exp"]
    if run.has(*by_exp):
        base, m = run.counter(by_exp[0], "base"), run.counter(by_exp[0], "m")
        found["powmod-exponent"] = (f"{base}^exp mod {m}, exp = 2^k − 1.\n\n"
                                    + figure(run, out, "powmod_exponent.svg", "base^exp mod m, as exp grows",
                                             "exp", by_exp, names))
    by_m = ["BM_PowModLtr/m", "BM_PowModRtl/m", "BM_PowModRepeated/m"]
    if run.has(*by_m):
        exponent = run.counter(by_m[0], "exp")
        offsets = {m - run.counters[f"{by_m[0]}/{m}"]["base"] for m, _ in run.series(by_m[0])}
        base = f"(m − {int(offsets.pop())})" if len(offsets) == 1 else "base"
        found["powmod-modulus"] = (f"{base}^{exponent} mod m, m prime.\n\n"
                                   + figure(run, out, "powmod_modulus.svg", f"base^{exponent} mod m, as m grows",
                                            "m", by_m, names))
    family = "BM_InverseModFibonacci"
    if run.has(family):
        found["invmod"] = figure(run, out, "invmod.svg", "inverse of F(k+1) mod F(k)", "k", [family],
                                 ["inverse_mod"],
                                 extra=lambda k: f"{k} (m = {int(run.counters[f'{family}/{k}']['m'])})")
    if run.has("BM_DigitsMod", "BM_NativeRemainder"):
        m = run.counter("BM_DigitsMod", "m")
        found["digitmod"] = (f"Modulo {m}.\n\n"
                             + figure(run, out, "digitmod.svg", "remainder of a number of n digits",
                                      "digits", ["BM_DigitsMod", "BM_NativeRemainder"],
                                      ["digits_mod", "native %"]))
    if run.has("BM_FibModBinary", "BM_FibModPlain"):
        m = run.counter("BM_FibModBinary", "m")
        found["fibmod"] = (f"Modulo {m}.\n\n"
                           + figure(run, out, "fibmod.svg", f"F(n) mod {m}", "n",
                                    ["BM_FibModBinary", "BM_FibModPlain"],
                                    ["fib_mod_binary", "plain recurrence"]))

    builds = [b for b in order if any(b in e["mulmod"] for e in kinds.values())]
    builds += sorted({b for e in kinds.values() for b in e["mulmod"]} - set(builds))
    measured = [k for k, e in kinds.items() if e["mulmod"]]
    if builds:
        rows = ["| build | " + " | ".join(f"mulmod / select / control on `{k}`" for k in measured) + " |",
                "|---|" + "---:|" * len(measured)]
        for build in builds:
            first = next(e["mulmod"][build] for e in kinds.values() if build in e["mulmod"])
            cells = [f"{build}: {first['compiler']}, {first['target']}, `{first['build_type']}`"]
            for kind in measured:
                r = kinds[kind]["mulmod"].get(build)
                if r is None:
                    cells.append("")
                elif not optimised(r):
                    cells.append(f"refused: not optimised (`{r['compile_options']}`)")
                elif r["refused"]:
                    cells.append("refused: disturbed")
                else:
                    x, f = r["cycles"], fastest_cycles(r["rounds"])
                    counted = sum(1 for y in r["rounds"] if y["counts"])
                    cells.append(f"**{x['mulmod']:.2f}** / {x['select']:.2f} / {x['control']:.2f}; "
                                 f"fastest runs {f['mulmod']:.2f} / {f['select']:.2f} / "
                                 f"{f['control']:.2f} ({counted} of {len(r['rounds'])})")
            rows.append("| " + " | ".join(cells) + " |")
        found["mulmod-builds"] = "\n".join(rows)

    floor, control = run.times.get("BM_MulModAddingFloor"), run.times.get("BM_MulModAddingControl")
    if floor and run.has("BM_MulModAddingBranch", "BM_MulModAddingSelect"):
        def by_ratio(family):
            return {round(run.counters[n]["a"] / run.counters[n]["m"], 6): run.times[n] / floor
                    for n in run.names(family)}
        branch, select = by_ratio("BM_MulModAddingBranch"), by_ratio("BM_MulModAddingSelect")
        rows = ["| a / m | `mul_mod_adding` | add and select |", "|---|---:|---:|"]
        for ratio in sorted(branch):
            cells = [f"{ratio:.6g}"] + [f"{column[ratio]:.2f}" if ratio in column else ""
                                        for column in (branch, select)]
            rows.append("| " + " | ".join(cells) + " |")
        low, high = suite_build.get("control_range", [None, None])
        share = control / floor if control else None
        note = (f"The control took {share:.2f} floors" if share else "No control") + \
            (f", outside {low}–{high}: read these columns against one another, not as cycles."
             if share and low is not None and not low <= share <= high else ".")
        found["mulmod-ratios"] = (f"`mul_mod_adding` for {run.counter('BM_MulModAddingFloor', 'passes'):,} "
                                  f"passes modulo {run.counter('BM_MulModAddingBranch', 'm')}, on "
                                  f"`{current}`. The times are in floors ({time_text(floor)}), each the "
                                  f"median of {run.counter('BM_MulModAddingFloor', 'repetitions')} runs. "
                                  f"{note}\n\n"
                                  + "\n".join(rows))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--results", required=True)
    parser.add_argument("--current", required=True)
    parser.add_argument("--builds", default="", help="the builds' order, separated by spaces")
    parser.add_argument("--seconds", type=int)
    parser.add_argument("--out", default=HERE)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    kinds = load(args.results)
    if args.current not in kinds or kinds[args.current]["suite"] is None:
        sys.exit(f"report.py: no run of {args.current} in {args.results}")
    suite_build = kinds[args.current]["mulmod"].get("default")
    if suite_build is None or not optimised(suite_build):
        sys.exit("report.py: the benchmark suite's build (default) is not optimised, or its options "
                 f"are unknown ({(suite_build or {}).get('compile_options')}): configure it afresh "
                 "(cmake --fresh --preset default)")
    for kind, entry in kinds.items():
        for build, r in entry["mulmod"].items():
            if not optimised(r):
                print(f"report.py: {kind} {build} refused, built without optimisation "
                      f"({r['compile_options']})", file=sys.stderr)
    found = sections(kinds, args.current, args.builds.split(), args.out)
    if args.seconds is not None:
        found["duration"] = (f"The last run, on `{args.current}`, took {args.seconds // 60} min "
                             f"{args.seconds % 60} s.")
    with open(os.path.join(HERE, "README.md")) as f:
        template = f.read()

    def fill(match):
        if match.group(2) in OTHERS_REGIONS:
            return match.group(0)
        text = found.get(match.group(2), "_Not in this run._")
        return f"{match.group(1)}\n{text}\n{match.group(3)}"
    readme = re.sub(r"^(<!-- begin ([a-z-]+) -->)\n.*?^(<!-- end \2 -->)$", fill, template,
                    flags=re.M | re.S)
    with open(os.path.join(args.out, "README.md"), "w") as f:
        f.write(readme)


if __name__ == "__main__":
    main()
