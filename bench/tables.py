#!/usr/bin/env python3
"""The performance tables of docs/, made from the benchmarks' JSON reports.

    tables.py [--kernels K.json ...] [--pages P.json ...] [--calls C.json] --command "..."

K and P are Google Benchmark reports of kernel_bench and pages_bench, C the
report of bench/whole_call_bench.m. Prints Markdown: one section per program,
stamped with the date and machine of its run and the command that made it
(a report's own, where its context names one). Given several reports of one
program, the table rows a later one measured replace those before, and
each report is stamped. Every ratio divides one row's median time by the
median of a reference row of the same run.
"""
import argparse
import json
import platform
from collections import defaultdict


def machine_of(context):
    """The processor and core count a report was measured on."""
    model = context.get("cpu_model") or processor_model()
    cores = context.get("num_cpus", "?")
    return f"{model}, {cores} logical processors, host {context.get('host_name', platform.node())}"


def processor_model():
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


def stamp(context, command):
    """When, where and how a report was measured; a report may name its own
    command in its context (Google Benchmark's --benchmark_context)."""
    return f"{context.get('date', '?')} on {machine_of(context)}, with `{context.get('command', command)}`"


def stamps(report, command):
    contexts = report.get("contexts", [report.get("context", {})])
    if len(contexts) == 1:
        return f"Measured {stamp(contexts[0], command)}."
    runs = "; ".join(stamp(context, command) for context in contexts)
    return (f"Measured in {len(contexts)} runs, each row (a direction, type and order) whole from the last "
            f"that measured it: {runs}.")


def combined(reports):
    """The reports of one program as one: where a later report measured a
    table row (a direction, type and order), all of that row comes from it,
    so that each ratio still divides by a reference of the same run."""
    def group(row):
        direction, element, _, order = name_parts(row["run_name"].removesuffix("/real_time"))
        return direction, element, order

    rows = []
    for report in reports:
        measured_again = {group(row) for row in report["benchmarks"]}
        rows = [row for row in rows if group(row) not in measured_again] + report["benchmarks"]
    return {"benchmarks": rows, "contexts": [report.get("context", {}) for report in reports]}


def medians(report):
    """Median real time in ms of every row, by its name without the suffix."""
    times = {}
    for row in report["benchmarks"]:
        if row.get("aggregate_name") == "median":
            times[row["run_name"].removesuffix("/real_time")] = row["real_time"]
    return times


def name_parts(name):
    """A row's direction, type, method and order, from its name."""
    direction, element, method, order = name.split("/")
    return direction, element, method, int(order)


def rows_by_key(times):
    """direction/type/method/order names as {(direction, type, order): {method: ms}}."""
    table = defaultdict(dict)
    for name, value in times.items():
        direction, element, method, order = name_parts(name)
        table[(direction, element, order)][method] = value
    return table


def ordered(table):
    return sorted(table, key=lambda k: (k[0] != "unpack", k[1], k[2]))


def number(value, digits=2):
    return "" if value is None else f"{value:.{digits}f}"


def divide(row, method, reference):
    if method in row and reference in row:
        return row[method] / row[reference]
    return None


def markdown(headings, lines):
    out = ["| " + " | ".join(headings) + " |", "|" + "---|" * len(headings)]
    out += ["| " + " | ".join(str(cell) for cell in line) + " |" for line in lines]
    return "\n".join(out)


def rfp_table(table):
    """The conversions to and from RFP against LAPACK's ?tpttf, one thread."""
    keys = [key for key in ordered(table) if key[0] == "rfp"]
    if not keys:
        return []
    headings = ["type", "order", "to-rfp ms", "from-rfp ms", "lapack ms", "to-rfp ÷ lapack",
                "from-rfp ÷ lapack", "to-rfp-huge ms", "to-rfp-fresh ms", "to-rfp-fresh-huge ms"]
    lines = []
    for key in keys:
        row = table[key]
        lines.append([key[1], key[2], number(row.get("to-rfp")), number(row.get("from-rfp")),
                      number(row.get("lapack")), number(divide(row, "to-rfp", "lapack")),
                      number(divide(row, "from-rfp", "lapack")), number(row.get("to-rfp-huge")),
                      number(row.get("to-rfp-fresh")), number(row.get("to-rfp-fresh-huge"))])
    return ["", "Conversions between the upper packed layout and RFP (`-huge`: buffers advised huge pages; "
            "`-fresh`: an output never touched before), against LAPACK's ?tpttf:", "", markdown(headings, lines)]


def kernel_tables(report, command):
    everything = rows_by_key(medians(report))
    table = {key: row for key, row in everything.items() if key[0] != "rfp"}
    methods = [m for m in ["sse2", "strided", "portable", "walk", "lapack"] if any(m in row for row in table.values())]
    headings = ["direction", "type", "order", "floor ms", "kernel ÷ floor", "floor-huge ms",
                "kernel-huge ÷ floor-huge"] + [f"{m} ÷ floor" for m in methods]
    headings += ["memcpy ÷ floor", "stream ÷ floor", "kernel ÷ memcpy"]
    lines = []
    for key in ordered(table):
        row = table[key]
        line = list(key) + [number(row.get("floor")), number(divide(row, "kernel", "floor")),
                            number(row.get("floor-huge")), number(divide(row, "kernel-huge", "floor-huge"))]
        line += [number(divide(row, m, "floor")) for m in methods]
        line += [number(divide(row, "memcpy", "floor")), number(divide(row, "stream", "floor")),
                 number(divide(row, "kernel", "memcpy"))]
        lines.append(line)
    parts = ["## Kernels, one thread", "", stamps(report, command), "",
             "Each kernel against its floor on the same buffers (the bytes it must move, streamed; "
             "`-huge`: both buffers advised huge pages), warm; memcpy and a streamed copy of the "
             "output's bytes are context.", "", markdown(headings, lines)]
    before = [(key, table[key]) for key in ordered(table) if "before" in table[key]]
    if before:
        parts += ["", "The kernel against the one it replaces, measured interleaved in the same run:", ""]
        parts.append(markdown(
            ["direction", "type", "order", "before ÷ floor", "kernel ÷ floor", "kernel ÷ before",
             "before-huge ÷ floor-huge", "kernel-huge ÷ floor-huge", "kernel-huge ÷ before-huge"],
            [list(key) + [number(divide(row, "before", "floor")), number(divide(row, "kernel", "floor")),
                          number(divide(row, "kernel", "before")),
                          number(divide(row, "before-huge", "floor-huge")),
                          number(divide(row, "kernel-huge", "floor-huge")),
                          number(divide(row, "kernel-huge", "before-huge"))]
             for key, row in before]))
    fresh = [(key, table[key]) for key in ordered(table) if "kernel-fresh" in table[key]]
    if fresh:
        parts += ["", "Fresh outputs (pages first touched by the call), with and without huge-page advice:", ""]
        parts.append(markdown(
            ["direction", "type", "order", "memcpy ms", "kernel ms", "kernel ÷ memcpy", "huge: memcpy ms",
             "huge: kernel ms", "huge: kernel ÷ memcpy"],
            [list(key) + [number(row.get("memcpy-fresh")), number(row.get("kernel-fresh")),
                          number(divide(row, "kernel-fresh", "memcpy-fresh")),
                          number(row.get("memcpy-fresh-huge")), number(row.get("kernel-fresh-huge")),
                          number(divide(row, "kernel-fresh-huge", "memcpy-fresh-huge"))]
             for key, row in fresh]))
    parts += rfp_table(everything)
    return "\n".join(parts)


def page_tables(report, command):
    table = rows_by_key(medians(report))
    threads = sorted({int(m.rsplit("-t", 1)[1]) for row in table.values() for m in row if "-t" in m})
    headings = ["direction", "type", "order", "layout"] + [f"t{t} ÷ floor-t{t}" for t in threads]
    headings += ["memcpy ms"] + [f"t{t} ÷ memcpy" for t in threads] + [f"t{t} ÷ upper" for t in threads]
    lines = []
    for key in ordered(table):
        row = table[key]
        layouts = sorted({m.rsplit("-t", 1)[0] for m in row if "-t" in m and not m.startswith("floor")},
                         key=lambda m: (m != "upper", m))
        for layout in layouts:
            reference = row.get("memcpy_nodiag" if key[0] == "pack" and "nodiag" in layout else "memcpy")
            over_floor = [divide(row, f"{layout}-t{t}", f"floor-t{t}") if layout == "upper" else None
                          for t in threads]
            over_memcpy = [row[f"{layout}-t{t}"] / reference if reference and f"{layout}-t{t}" in row else None
                           for t in threads]
            over_upper = [divide(row, f"{layout}-t{t}", f"upper-t{t}") for t in threads]
            lines.append(list(key) + [layout] + [number(v) for v in over_floor] + [number(reference)] +
                         [number(v) for v in over_memcpy + over_upper])
    floors = [list(key) + [number(table[key].get(f"floor-t{t}")) for t in threads] +
              [number(divide(table[key], f"floor-t1", f"floor-t{t}")) for t in threads]
              for key in ordered(table) if "floor-t1" in table[key]]
    parts = ["## General kernels: layouts and threads", "", stamps(report, command), "",
             "Both buffers advised huge pages, warm. The floor on t threads moves the same bytes in t equal "
             "contiguous shares; the upper layout is measured against it, every layout against the upper "
             "one on as many threads, and memcpy on one thread is context.", "", markdown(headings, lines)]
    if floors:
        parts += ["", "The floors themselves:", "", markdown(
            ["direction", "type", "order"] + [f"floor-t{t} ms" for t in threads] +
            [f"floor-t1 ÷ floor-t{t}" for t in threads], floors)]
    return "\n".join(parts)


def call_tables(report, command):
    parts = ["## Whole calls in Octave", "", stamps(report, command)]
    for section in report["sections"]:
        parts += ["", section["title"], "", markdown(section["columns"], [
            [number(cell) if isinstance(cell, float) else cell for cell in line] for line in section["rows"]])]
    return "\n".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kernels", action="append", default=[])
    parser.add_argument("--pages", action="append", default=[])
    parser.add_argument("--calls")
    parser.add_argument("--command", required=True, help="the command that made the reports")
    arguments = parser.parse_args()
    makers = [(arguments.kernels, kernel_tables), (arguments.pages, page_tables),
              ([arguments.calls] if arguments.calls else [], call_tables)]
    sections = []
    for paths, make in makers:
        if paths:
            reports = []
            for path in paths:
                with open(path) as handle:
                    reports.append(json.load(handle))
            sections.append(make(combined(reports) if len(reports) > 1 else reports[0], arguments.command))
    print("\n\n".join(sections))


if __name__ == "__main__":
    main()
