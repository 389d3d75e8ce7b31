#!/usr/bin/env python3
"""Prints the ratio table of a kernel_bench JSON report.

Each row's median time is divided by the median of the memcpy row with the
same direction, element type and order, measured in the same run.
"""
import json
import sys
from collections import defaultdict


def medians(report):
    times = {}
    for row in report["benchmarks"]:
        if row.get("aggregate_name") == "median":
            name = row["run_name"].removesuffix("/real_time")
            times[name] = (row["real_time"], row.get("bytes_per_second", 0.0))
    return times


def main(path):
    with open(path) as handle:
        times = medians(json.load(handle))
    table = defaultdict(dict)
    for name, (time, rate) in times.items():
        direction, element, method, order = name.split("/")
        table[(direction, element, int(order))][method] = (time, rate)
    methods = ["kernel", "portable", "streamed", "walk", "lapack"]
    print(f"{'direction':9} {'type':6} {'order':>6} {'memcpy ms':>10} "
          + " ".join(f"{m + ' x':>11}" for m in methods) + f" {'kernel GB/s':>12}")
    for (direction, element, order) in sorted(table, key=lambda k: (k[0] != "pack", k[1], k[2])):
        row = table[(direction, element, order)]
        reference = row["memcpy"][0]
        cells = []
        for method in methods:
            cells.append(f"{row[method][0] / reference:11.2f}" if method in row else f"{'':>11}")
        print(f"{direction:9} {element:6} {order:6d} {reference:10.2f} " + " ".join(cells)
              + f" {row['kernel'][1] / 1e9:12.2f}")


if __name__ == "__main__":
    main(sys.argv[1])
