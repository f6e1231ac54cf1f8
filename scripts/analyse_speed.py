#!/usr/bin/env python3
"""Positions per second of `zorvek-tool analyse` by worker count.

Runs the batch analysis of the self-play fixture (tests/data/selfplay.pgn,
40 games, plies 10 to 12: 120 middlegame positions) at depth 8 with --jobs 1, 2, 4, 8
and the default (every processor this process may run on), RUNS times each,
and prints the median rate, the speed-up over --jobs 1 and the peak resident
memory of the run. The machine may be shared: the load average before and
after is printed beside the table.

Python 3 standard library only.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time


def run(tool, args):
    start = time.monotonic()
    proc = subprocess.Popen([tool, "analyse", "--quiet"] + args, stdout=subprocess.PIPE, text=True)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.monotonic() - start
    if status != 0:
        raise RuntimeError(f"analyse failed ({status})")
    summary = json.loads(out.strip().splitlines()[-1])["summary"]
    return summary["positions"] / elapsed, usage.ru_maxrss / 1024.0


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--tool", default=os.path.join(root, "build", "zorvek-tool"))
    p.add_argument("--games", default=os.path.join(root, "tests", "data", "selfplay.pgn"))
    p.add_argument("--depth", type=int, default=8)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--jobs", default="1,2,4,8,default")
    opts = p.parse_args(argv)
    selection = ["--depth", str(opts.depth), "--games", "1-40", "--from-ply", "10", "--to-ply", "12", opts.games]
    print(f"load average before: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors", flush=True)
    rows = []
    base = None
    for jobs in opts.jobs.split(","):
        extra = [] if jobs == "default" else ["--jobs", jobs]
        results = [run(opts.tool, extra + selection) for _ in range(opts.runs)]
        rate = statistics.median(r[0] for r in results)
        memory = max(r[1] for r in results)
        if base is None:
            base = rate
        label = jobs if jobs != "default" else f"default ({len(os.sched_getaffinity(0))})"
        rows.append((label, rate, rate / base, memory, [round(r[0], 1) for r in results]))
        print(f"jobs {label}: {rate:.1f} positions/s (runs {rows[-1][4]}), {memory:.0f} MB", flush=True)
    print(f"load average after: {os.getloadavg()[0]:.1f}")
    print()
    print("| --jobs | positions/s (median of %d) | speed-up | peak RSS |" % opts.runs)
    print("|---|---|---|---|")
    for label, rate, up, memory, _ in rows:
        print(f"| {label} | {rate:.1f} | {up:.2f} | {memory:.0f} MB |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
