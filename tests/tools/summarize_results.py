#!/usr/bin/env python3
"""One summary over the ctest runs of every configuration.

    summarize_results.py NAME=RESULTS.xml ...

Each argument names a configuration and the JUnit file its ctest wrote
(--output-junit). Prints, per configuration, its counts, the tests that
failed and each skipped test with the reason it printed; then one closing
line over all of them. Exits 1 when a test failed or a configuration left
no results.
"""
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(case):
    """The line of a skipped test's output that says why, else its last line."""
    lines = [line.strip() for line in (case.findtext("system-out") or "").splitlines() if line.strip()]
    for line in lines:
        if "skipped" in line.lower():
            return line
    return lines[-1] if lines else "no reason printed"


def summarize(name, path):
    try:
        cases = ElementTree.parse(path).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"{name}: no results ({error})")
        return None
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    notes = []
    for case in cases:
        status = case.get("status")
        if status == "run":
            counts["passed"] += 1
        elif status == "fail":
            counts["failed"] += 1
            notes.append(f"    failed: {case.get('name')}")
        else:
            counts["skipped"] += 1
            notes.append(f"    skipped: {case.get('name')}: {skip_reason(case)}")
    print(f"{name}: {counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped")
    for note in notes:
        print(note)
    return counts


def main(arguments):
    total = {"passed": 0, "failed": 0, "skipped": 0}
    missing = 0
    print("Test summary, every configuration:")
    for argument in arguments:
        name, _, path = argument.partition("=")
        counts = summarize(name, path)
        if counts is None:
            missing += 1
            continue
        for key in total:
            total[key] += counts[key]
    print(f"all: {total['passed']} passed, {total['failed']} failed, {total['skipped']} skipped")
    return 1 if total["failed"] or missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
