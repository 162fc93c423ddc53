#!/usr/bin/env python3
"""Turns the JSON output of lodprep_bench into the Markdown table of bench/README.md.

usage: bench/report.py RESULTS.json
Times are medians when the run had repetitions. Each lodprep row shows how many times
faster than osgUtil::Simplifier (100k only) and how many times slower than meshopt_simplify
it was on the same input in the same run.
"""
import json
import statistics
import sys
from collections import defaultdict

runs = defaultdict(list)
counters = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "aggregate":
        continue
    name = b["name"].replace("/manual_time", "")
    runs[name].append(b["real_time"])  # manual time: thread CPU time of the simplification
    counters[name] = b
median = {name: statistics.median(times) for name, times in runs.items()}

print("| mesh | size | ratio | method | ms | tris out | x faster than osgUtil | x meshopt time | peak RSS MB |")
print("|---|---|---|---|---:|---:|---:|---:|---:|")
for name in sorted(median, key=lambda n: (n.split("/")[1], ["100k", "250k", "1M"].index(n.split("/")[2]), n.split("/")[3], n)):
    parts = name.split("/")
    if parts[0] != "lodprep":
        continue
    _, mesh, size, ratio, method = parts
    peer = f"{mesh}/{size}/{ratio}"
    osg = median.get(f"osgUtil/{peer}")
    mo = median.get(f"meshopt/{peer}")
    t = median[name]
    c = counters[name]
    faster = f"{osg / t:.1f}" if osg else "-"
    slower = f"{t / mo:.1f}" if mo else "-"
    print(f"| {mesh} | {size} | {ratio[1:]} | {method} | {t:.0f} | {c['tris_out']:.0f} | "
          f"{faster} | {slower} | {c['peak_rss_MB']:.0f} |")
print()
print("| peer | mesh | size | ratio | ms | tris out |")
print("|---|---|---|---|---:|---:|")
for name in sorted(median):
    parts = name.split("/")
    if parts[0] == "lodprep":
        continue
    peer, mesh, size, ratio = parts
    print(f"| {peer} | {mesh} | {size} | {ratio[1:]} | {median[name]:.0f} | {counters[name]['tris_out']:.0f} |")
