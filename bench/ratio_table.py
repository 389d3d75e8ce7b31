#!/usr/bin/env python3
"""Prints the ratio tables of a kernel_bench JSON report.

Every ratio divides one row's median time by the median of a reference row
with the same direction, element type and order, measured in the same run:
memcpy of the bytes the kernel writes, the same memcpy with its destination
16 bytes further into its page than its source ("memcpy16"), and the same
copy with non-temporal stores ("stream"). The second table is for fresh
outputs, pages never touched before, with and without huge-page advice: the
kernel against memcpy into the same kind of pages.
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


def ratio(row, method, reference):
    if method in row and reference in row:
        return f"{row[method][0] / row[reference][0]:9.2f}"
    return f"{'':>9}"


def milliseconds(row, method):
    return f"{row[method][0]:9.2f}" if method in row else f"{'':>9}"


def print_table(table, columns):
    print(f"{'direction':9} {'type':6} {'order':>6} " + " ".join(f"{title:>9}" for title, _ in columns))
    for key in sorted(table, key=lambda k: (k[0] != "pack", k[1], k[2])):
        row = table[key]
        print(f"{key[0]:9} {key[1]:6} {key[2]:6d} " + " ".join(cell(row) for _, cell in columns))


def main(path):
    with open(path) as handle:
        times = medians(json.load(handle))
    table = defaultdict(dict)
    for name, value in times.items():
        direction, element, method, order = name.split("/")
        table[(direction, element, int(order))][method] = value

    def over(method, reference):
        return lambda row: ratio(row, method, reference)

    def gigabytes(row):
        return f"{row['kernel'][1] / 1e9:9.2f}" if "kernel" in row else f"{'':>9}"

    print_table(table, [
        ("memcpy ms", lambda row: milliseconds(row, "memcpy")),
        ("stream ms", lambda row: milliseconds(row, "stream")),
        ("mc16 ms", lambda row: milliseconds(row, "memcpy16")),
        ("kernel/mc", over("kernel", "memcpy")),
        ("kernel/16", over("kernel", "memcpy16")),
        ("kernel/st", over("kernel", "stream")),
        ("portable", over("portable", "memcpy")),
        ("strided", over("strided", "memcpy")),
        ("walk", over("walk", "memcpy")),
        ("lapack", over("lapack", "memcpy")),
        ("kern GB/s", gigabytes),
    ])
    print()
    print("Fresh outputs (pages first touched by the call):")
    print_table(table, [
        ("memcpy ms", lambda row: milliseconds(row, "memcpy-fresh")),
        ("kernel ms", lambda row: milliseconds(row, "kernel-fresh")),
        ("kernel/mc", over("kernel-fresh", "memcpy-fresh")),
        ("huge mc", lambda row: milliseconds(row, "memcpy-fresh-huge")),
        ("huge kern", lambda row: milliseconds(row, "kernel-fresh-huge")),
        ("kernel/mc", over("kernel-fresh-huge", "memcpy-fresh-huge")),
    ])


if __name__ == "__main__":
    main(sys.argv[1])
