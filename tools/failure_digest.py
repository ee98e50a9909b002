#!/usr/bin/env python3
"""The lines that say why tests failed, read from ctest's log of the last run.

    tools/failure_digest.py <build dir> [--lines N]

A long run's output is often read only by its head and tail; this prints, for each failed test,
its name, its failed assertions with the lines that explain them, sanitizer reports and crashes,
so that the tail of a run says what went wrong. At most N lines per test (default 40).
"""
import argparse
import os
import re
import sys

# A line that starts what explains a failure, and how many lines after it belong to it.
MARKS = [
    (re.compile(r": Failure$"), 5),
    (re.compile(r"^\[  FAILED  \] [^ ]+\.[^ ]+ \("), 0),
    (re.compile(r"ERROR: (Address|Undefined|Leak|Thread)Sanitizer"), 12),
    (re.compile(r"runtime error:"), 3),
    (re.compile(r"^(QFATAL|FATAL|terminate called|Assertion .* failed)"), 3),
    (re.compile(r"Test timeout computed|Process not started|\*\*\*Timeout|Subprocess aborted"), 0),
]


def sections(path):
    """Yields (test name, output lines, result line) for each test in the log."""
    name, lines, result = None, [], ""
    with open(path, encoding="utf-8", errors="replace") as log:
        for raw in log:
            line = raw.rstrip("\n")
            heading = re.match(r"^\d+/\d+ Testing: (.*)$", line)
            if heading:
                if name is not None:
                    yield name, lines, result
                name, lines, result = heading.group(1), [], ""
                continue
            if line.startswith("Test Passed") or line.startswith("Test Failed"):
                result = line
            if name is not None:
                lines.append(line)
    if name is not None:
        yield name, lines, result


def digest(lines, limit):
    out, left = [], 0
    for line in lines:
        mark = next((after for pattern, after in MARKS if pattern.search(line)), None)
        if mark is not None:
            out.append(line)
            left = mark
        elif left > 0:
            out.append("    " + line)
            left -= 1
        if len(out) >= limit:
            out.append("    ...")
            break
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--lines", type=int, default=40)
    args = parser.parse_args()
    temporary = os.path.join(args.build_dir, "Testing", "Temporary")
    failed_path = os.path.join(temporary, "LastTestsFailed.log")
    log_path = os.path.join(temporary, "LastTest.log")
    if not os.path.exists(failed_path) or not os.path.exists(log_path):
        return 0
    with open(failed_path, encoding="utf-8", errors="replace") as failed_file:
        failed = {line.strip().split(":", 1)[1] for line in failed_file if ":" in line}
    for name, lines, result in sections(log_path):
        if name not in failed or result.startswith("Test Passed"):
            continue
        print(f"--- {name}: {result or 'no result'}")
        for line in digest(lines, args.lines) or ["    (no failure line; the end of its output:)"] + [
            "    " + l for l in lines[-8:]
        ]:
            print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
