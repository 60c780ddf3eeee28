#!/usr/bin/env python3
"""The figures compare.sh reports, from the times of interleaved rounds that
bench/entry/interleave.py wrote with --json: each figure is worked out per
round (so that it sees one state of the machine) and given as the median and
range over the rounds. Variants not in the file are left out, saying so.

  figures.py cases JSON --cases N --ctest-tests N --case-us US
  figures.py death JSON --checks K
"""
import argparse
import json
import statistics
import sys


def spread(values, unit="", scale=1.0):
    v = [x * scale for x in values]
    # Microseconds to a tenth, the rest to three places.
    p = 1 if unit == " us" else 3
    return f"{statistics.median(v):10.{p}f}{unit} (range {min(v):.{p}f}-{max(v):.{p}f}{unit})"


def ratio(a, b):
    return a / b if b > 0 else float("inf")


def per_round(times, names, figure):
    """figure(*times of the named variants in one round) for every round, or
    None when one of the variants did not run."""
    if not all(n in times for n in names):
        return None
    return [figure(*row) for row in zip(*(times[n] for n in names))]


def report(label, values, unit="", scale=1.0, missing="not measured"):
    if values is None:
        print(f"  {label:64s} {missing}")
    else:
        print(f"  {label:64s} {spread(values, unit, scale)}")


def cases(times, args):
    n, tests, work_us = args.cases, args.ctest_tests, args.case_us
    print(f"--- {n} cases of {work_us} us")
    for name, t in times.items():
        report(f"{name} (s)", t, " s")
    one = "one-process"
    print("--- wall time per case (us; ctest runs a subset of the cases)")
    for name, t in times.items():
        if name not in ("ctest-N", "one-case"):
            count = tests if name.startswith("ctest") else n
            report(name, [x / count for x in t], " us", 1e6)
    no_isolation = "isolation not available"
    print("--- ratios (median and range of the per-round ratios)")
    for jobs in (1, 2, 4, 8):
        target = " (target >= 2.5)" if jobs == 4 and work_us >= 1000 else ""
        report(f"one process / QUILL_TEST_JOBS={jobs}{target}",
               per_round(times, [one, f"jobs{jobs}"], ratio), missing=no_isolation)
    print("--- cost per case beyond one process (us)")
    # One process's time per case: the case's work and the framework's own
    # share, which every other variant pays as well.
    report("QUILL_TEST_JOBS=1: (jobs1 - one process) / cases",
           per_round(times, [one, "jobs1"], lambda a, b: (b - a) / n), " us", 1e6,
           missing=no_isolation)
    report("ctest -j1: (ctest -j1 - ctest -N) / tests - one process / cases",
           per_round(times, [one, "ctest-j1", "ctest-N"],
                     lambda a, c, listing: (c - listing) / tests - a / n), " us", 1e6)
    report("a process of one case: one-case - one process / cases",
           per_round(times, [one, "one-case"], lambda a, single: single - a / n), " us", 1e6)
    report("ctest -N alone: reading the registered tests (s)", times.get("ctest-N"), " s")
    ratios = per_round(times, [one, "jobs1", "ctest-j1", "ctest-N"],
                       lambda a, b, c, listing: ratio((c - listing) / tests - a / n, (b - a) / n))
    report("CTest's cost per test / isolation's cost per case", ratios, missing=no_isolation)


def death(times, args):
    k = args.checks
    print(f"--- {k} death checks of std::abort() in one case")
    for name, t in times.items():
        report(f"{name} (s)", t, " s")
    print("--- per check: (module - the same module with no checks) / checks (ms)")
    figures = {}
    for name in ("quill", "quill-isolated", "googletest"):
        figures[name] = per_round(times, [name, f"{name}-baseline"], lambda t, base: (t - base) / k)
        report(name, figures[name], " ms", 1e3, missing="death checks not available")
    for name in ("quill", "quill-isolated"):
        report(f"{name} / googletest per check",
               per_round(times, [name, f"{name}-baseline", "googletest", "googletest-baseline"],
                         lambda t, b, g, gb: ratio(t - b, g - gb)),
               missing="death checks not available")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["cases", "death"])
    parser.add_argument("json")
    parser.add_argument("--cases", type=int, default=10000)
    parser.add_argument("--ctest-tests", type=int, default=1000)
    parser.add_argument("--case-us", type=int, default=1000)
    parser.add_argument("--checks", type=int, default=50)
    args = parser.parse_args()
    times = json.load(open(args.json))["times"]
    (cases if args.kind == "cases" else death)(times, args)


if __name__ == "__main__":
    sys.exit(main())
