#!/usr/bin/env python3
"""Runs commands with hyperfine in interleaved rounds (each round runs every
command once, in turn, starting with the next one each round), so that the
machine's drifting load falls on all of them alike; prints each command's median and the ratio of the first command
to each other one: the median of the per-round ratios (of wall time and of
CPU time) with their IQR and range. With --memory each round also runs each command once more, in turn, to
read its peak resident memory with GNU time. With --json FILE the times of
every round (seconds, in round order, per command name) are also written there
for other figures.

  interleave.py [--rounds N] [--warmup N] [--shell] [--memory] [--json FILE] name=command ...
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


def peak_rss_kib(command, shell, tmp):
    """The peak resident set of one run of the command, as GNU time reads it
    (the largest of the processes waited for). Not read here: a child of this
    interpreter starts from the interpreter's own pages."""
    out = os.path.join(tmp, "peak")
    argv = ["sh", "-c", command] if shell else command.split()
    with open(os.devnull, "wb") as null:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out] + argv, stdout=null, stderr=null)
    return int(open(out).read().split()[-1])


def spread(values):
    low, median, high = quartiles(values)
    return f"{median:.2f} (IQR {low:.2f}-{high:.2f}, range {min(values):.2f}-{max(values):.2f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--warmup", type=int, default=1, help="rounds left out first")
    parser.add_argument("--shell", action="store_true", help="run through a shell")
    parser.add_argument("--memory", action="store_true", help="also the peak resident memory")
    parser.add_argument("--json", help="also write the times of every round there")
    parser.add_argument("commands", nargs="+", metavar="name=command")
    args = parser.parse_args()
    names = [c.split("=", 1)[0] for c in args.commands]
    commands = [c.split("=", 1)[1] for c in args.commands]

    times = [[] for _ in commands]
    cpu = [[] for _ in commands]  # user + system: what the other processes move less
    peaks = [[] for _ in commands]
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "round.json")
        for r in range(args.warmup + args.rounds):
            hyperfine = ["hyperfine", "--runs", "1", "--style", "none", "--export-json", out]
            if not args.shell:
                hyperfine.append("-N")
            # Each round starts with another command, so no one always runs first.
            order = [(r + k) % len(commands) for k in range(len(commands))]
            subprocess.run(hyperfine + [commands[i] for i in order], check=True,
                           stdout=subprocess.DEVNULL)
            if r < args.warmup:
                continue
            for i, result in zip(order, json.load(open(out))["results"]):
                times[i].append(result["times"][0])
                cpu[i].append(result["user"] + result["system"])
            if args.memory:
                for i in order:
                    peaks[i].append(peak_rss_kib(commands[i], args.shell, tmp))

    if args.json:
        with open(args.json, "w") as out:
            json.dump({"times": dict(zip(names, times))}, out)
    for name, t, peak in zip(names, times, peaks):
        low, median, high = quartiles(t)
        memory = f"  peak {statistics.median(peak) / 1024:.1f} MiB" if args.memory else ""
        print(f"{name:12s} median {median:9.4f} s  (IQR {low:.4f}-{high:.4f}){memory}")
    for i in range(1, len(names)):
        ratios = [a / b for a, b in zip(times[0], times[i])]
        print(f"{names[0]} / {names[i]}: time {spread(ratios)}", end="")
        print(f", cpu {spread([a / b for a, b in zip(cpu[0], cpu[i])])}", end="")
        if args.memory:
            print(f", peak memory {spread([a / b for a, b in zip(peaks[0], peaks[i])])}", end="")
        print()


if __name__ == "__main__":
    sys.exit(main())
