#!/usr/bin/env python3
"""Where a build's time went, read from Ninja's log (<build dir>/.ninja_log).

    tools/build_report.py <build dir> [--since EPOCH_SECONDS] [--top N] [--summary]

Each log line is one build step: start and end (ms since that Ninja run began), the output's
mtime and the output. Only the last line of an output counts; with --since, only the steps whose
output was written at or after that time (the steps of the build that began then), so a warm
rebuild reports only what it redid. The step times add up to the build's cost in CPU seconds
when the machine was not oversubscribed (each step is one single-threaded compiler or linker).

Prints the slowest translation units and links, then one line per kind (compile, link, other).
--summary prints only one line, the one tonvale.sh puts into its build phase line.
"""
import argparse
import os
import sys


def read_log(path, since_ns):
    steps = {}
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 5:
                continue
            start, end, mtime, output = int(parts[0]), int(parts[1]), int(parts[2]), parts[3]
            steps[output] = (end - start, mtime)
    return {out: ms for out, (ms, mtime) in steps.items() if since_ns is None or mtime >= since_ns}


def kind(output):
    if output.endswith((".o", ".gch", ".pch")):
        return "compile"
    if output.endswith((".so", ".a")) or "/bin/" in output or output.startswith("bin/"):
        return "link"
    return "other"


def short(output):
    # CMake object paths: <dir>/CMakeFiles/<target>.dir/<source path>.o
    if "/CMakeFiles/" in output:
        head, tail = output.split("/CMakeFiles/", 1)
        target, _, source = tail.partition(".dir/")
        return f"{source} [{target}]"
    return output


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--since", type=float, help="only steps whose output is newer (epoch seconds)")
    parser.add_argument("--top", type=int, default=15)
    parser.add_argument("--summary", action="store_true")
    args = parser.parse_args()

    log = os.path.join(args.build_dir, ".ninja_log")
    if not os.path.exists(log):
        print("no .ninja_log in " + args.build_dir, file=sys.stderr)
        return 1
    since_ns = None if args.since is None else int(args.since * 1e9)
    steps = read_log(log, since_ns)

    totals = {}
    for output, ms in steps.items():
        count, total = totals.get(kind(output), (0, 0))
        totals[kind(output)] = (count + 1, total + ms)
    all_ms = sum(steps.values())
    compile_steps = sorted(((ms, out) for out, ms in steps.items() if kind(out) != "other"), reverse=True)

    slowest = ", ".join(f"{os.path.basename(short(out).split(' ')[0])} {ms / 1000:.0f}s"
                        for ms, out in compile_steps[:3])
    summary = f"{len(steps)} steps, {all_ms / 1000:.0f} step-s"
    if slowest:
        summary += f"; slowest {slowest}"
    if args.summary:
        print(summary)
        return 0

    print(f"slowest {min(args.top, len(compile_steps))} compile and link steps:")
    for ms, out in compile_steps[: args.top]:
        print(f"  {ms / 1000:7.1f} s  {short(out)}")
    for name in ("compile", "link", "other"):
        count, total = totals.get(name, (0, 0))
        print(f"{name:8} {count:5} steps {total / 1000:9.1f} step-s")
    print(f"total    {len(steps):5} steps {all_ms / 1000:9.1f} step-s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
