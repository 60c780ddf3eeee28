#!/usr/bin/env python3
"""Runs commands with hyperfine in interleaved rounds (each round runs every
command once, in turn), so that the machine's drifting load falls on all of
them alike; prints each command's median and the ratio of the first command
to each other one: the median of the per-round ratios with their IQR.

  interleave.py [--rounds N] [--warmup N] [--shell] name=command ...
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile


def quartiles(values):
    q = statistics.quantiles(values, n=4) if len(values) > 1 else values * 3
    return q[0], statistics.median(values), q[2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--warmup", type=int, default=1, help="rounds left out first")
    parser.add_argument("--shell", action="store_true", help="run through a shell")
    parser.add_argument("commands", nargs="+", metavar="name=command")
    args = parser.parse_args()
    names = [c.split("=", 1)[0] for c in args.commands]
    commands = [c.split("=", 1)[1] for c in args.commands]

    times = [[] for _ in commands]
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "round.json")
        for r in range(args.warmup + args.rounds):
            hyperfine = ["hyperfine", "--runs", "1", "--style", "none", "--export-json", out]
            if not args.shell:
                hyperfine.append("-N")
            subprocess.run(hyperfine + commands, check=True, stdout=subprocess.DEVNULL)
            if r < args.warmup:
                continue
            for i, result in enumerate(json.load(open(out))["results"]):
                times[i].append(result["times"][0])

    for name, t in zip(names, times):
        low, median, high = quartiles(t)
        print(f"{name:12s} median {median:9.4f} s  (IQR {low:.4f}-{high:.4f})")
    for i in range(1, len(names)):
        ratios = [a / b for a, b in zip(times[0], times[i])]
        low, median, high = quartiles(ratios)
        print(f"{names[0]} / {names[i]}: {median:.2f} (IQR {low:.2f}-{high:.2f})")


if __name__ == "__main__":
    sys.exit(main())
