#!/usr/bin/env python3
"""Runs bench_assertions with interleaved repetitions and prints, for each
row, the ratio of Quill's check to the peer's: the median of the ratios of
the repetitions taken pairwise (the n-th of one with the n-th of the other,
which ran close together in time) with their range, on CPU time, which the
other processes of a shared machine move less than wall time.

  compare.py [--repetitions N] [--min-time SECONDS] [--baseline OTHER_BENCH_ASSERTIONS] BENCH_ASSERTIONS

With --baseline the two programs (e.g. of two commits) run in turn, one
repetition of each at a time, and every Quill check is also set against the
same check of the other program (quill-base).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

# (Quill's check, the peer's check), one row each.
ROWS = [
    ("quill_check", "catch2_check"),
    ("quill_check", "doctest_check"),
    ("quill_check", "gtest_expect_true"),
    ("quill_check", "gtest_expect_eq"),
    ("quill_check_equal", "catch2_check"),
    ("quill_check_equal", "doctest_check_eq"),
    ("quill_check_equal", "gtest_expect_eq"),
    ("quill_test", "catch2_check"),
    ("quill_test", "doctest_check"),
    ("quill_test", "gtest_expect_eq"),
    ("quill_require", "catch2_require"),
    ("quill_require", "doctest_require"),
    ("quill_require", "gtest_assert_eq"),
    ("quill_require", "gtest_expect_eq"),
]


def run(program, repetitions, min_time, out):
    """CPU nanoseconds of each repetition of each benchmark of one run."""
    command = [program, f"--benchmark_repetitions={repetitions}",
               f"--benchmark_min_time={min_time}",
               "--benchmark_enable_random_interleaving=true",
               "--benchmark_report_aggregates_only=false",
               f"--benchmark_out={out}", "--benchmark_out_format=json"]
    # What the frameworks print goes nowhere; the figures go to the file.
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times = {}
    for b in json.load(open(out))["benchmarks"]:
        if b.get("run_type") == "iteration":
            times.setdefault(b["run_name"], []).append(b["cpu_time"])
    return times


def spread(ratios):
    return f"{statistics.median(ratios):6.2f}  ({min(ratios):.2f}-{max(ratios):.2f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repetitions", type=int, default=10)
    parser.add_argument("--min-time", default="0.1", help="of one repetition")
    parser.add_argument("--baseline")
    parser.add_argument("program")
    args = parser.parse_args()

    programs = [args.program] + ([args.baseline] if args.baseline else [])
    times = [{} for _ in programs]
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "run.json")
        # One repetition a run when there are two programs, so they alternate.
        rounds, repetitions = ((args.repetitions, 1) if args.baseline else (1, args.repetitions))
        for _ in range(rounds):
            for i, program in enumerate(programs):
                for name, t in run(program, repetitions, args.min_time, out).items():
                    times[i].setdefault(name, []).extend(t)

    now = times[0]
    for name in sorted(now):
        print(f"{name:20s} {statistics.median(now[name]):8.2f} ns")
    print(f"\n{'ratio':40s} median  (range), {len(now['quill_check'])} repetitions")
    for quill, peer in ROWS:
        print(f"{quill + ' / ' + peer:40s} {spread([a / b for a, b in zip(now[quill], now[peer])])}")
    if args.baseline:
        for name in sorted(n for n in now if n.startswith("quill_")):
            ratios = [a / b for a, b in zip(now[name], times[1][name])]
            print(f"{name + ' / quill-base':40s} {spread(ratios)}")


if __name__ == "__main__":
    sys.exit(main())
