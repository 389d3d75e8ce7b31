#!/usr/bin/env python3
"""Prints the ratio tables of a pages_bench JSON report.

Every ratio divides one row's median time by a reference median of the same
run: one thread's memcpy of the bytes the kernel writes (for packing without
the diagonal, of that shorter vector), and the upper layout with its
diagonal on as many threads.
"""
import json
import sys
from collections import defaultdict


def medians(report):
    times = {}
    for row in report["benchmarks"]:
        if row.get("aggregate_name") == "median":
            times[row["run_name"].removesuffix("/real_time")] = row["real_time"]
    return times


def main(path):
    with open(path) as handle:
        times = medians(json.load(handle))
    table = defaultdict(dict)
    threads = set()
    for name, value in times.items():
        direction, element, method, order = name.split("/")
        table[(direction, element, int(order))][method] = value
        if "-t" in method:
            threads.add(int(method.rsplit("-t", 1)[1]))
    threads = sorted(threads)

    def cell(value):
        return f"{value:7.2f}" if value is not None else f"{'':>7}"

    heading = (f"{'direction':9} {'type':6} {'order':>5} {'layout':12} {'memcpy ms':>9} "
               + " ".join(f"{'t' + str(t) + '/mc':>7}" for t in threads) + "   "
               + " ".join(f"{'t' + str(t) + '/up':>7}" for t in threads))
    print(heading)
    for key in sorted(table, key=lambda k: (k[0] != "unpack", k[1], k[2])):
        row = table[key]
        layouts = sorted({m.rsplit("-t", 1)[0] for m in row if "-t" in m},
                         key=lambda m: (m != "upper", m))
        for layout in layouts:
            reference = row.get("memcpy_nodiag" if key[0] == "pack" and "nodiag" in layout else "memcpy")
            over_memcpy = [row[f"{layout}-t{t}"] / reference if reference and f"{layout}-t{t}" in row else None
                           for t in threads]
            over_upper = [row[f"{layout}-t{t}"] / row[f"upper-t{t}"]
                          if f"{layout}-t{t}" in row and f"upper-t{t}" in row else None for t in threads]
            print(f"{key[0]:9} {key[1]:6} {key[2]:5d} {layout:12} {cell(reference):>9} "
                  + " ".join(cell(v) for v in over_memcpy) + "   " + " ".join(cell(v) for v in over_upper))


if __name__ == "__main__":
    main(sys.argv[1])
