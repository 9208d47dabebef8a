#!/usr/bin/env python3
"""Extraction benchmark: load + walk of a ~50 MB, ~1M-cell HTML file into the
row store, through `korvelin-cli store` (its JSON goes to /dev/null), next to
gumbo alone parsing the same file as the baseline.

    bench/extract.py [--cli build/korvelin-cli] [--file FILE] [--runs 3]

Prints MB/s and peak resident memory as a multiple of the file size. Not a
test: the figures depend on the machine."""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def measure(argv):
    """Wall time and peak RSS (bytes) of one child process."""
    start = time.monotonic()
    with open(os.devnull, "wb") as sink:
        proc = subprocess.Popen(argv, stdout=sink)
        _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    return elapsed, usage.ru_maxrss * 1024


def report(name, runs, size):
    best = min(t for t, _ in runs)
    rss = max(r for _, r in runs)
    mb = size / 1e6
    print(f"{name:28s} {best:7.2f} s  {mb / best:6.1f} MB/s  peak RSS {rss / 1e6:7.0f} MB"
          f" = {rss / size:5.1f}x file")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(HERE, "..", "build", "korvelin-cli"))
    parser.add_argument("--file")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="korvelin-bench-")
    try:
        path = args.file or os.path.join(work, "extract.htm")
        if not args.file:
            subprocess.run([sys.executable, os.path.join(HERE, "extract_generate.py"), path], check=True)
        size = os.path.getsize(path)
        print(f"file: {size / 1e6:.1f} MB")

        baseline = os.path.join(work, "gumbo-baseline")
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "gumbo"], check=True,
                               capture_output=True, text=True).stdout.split()
        subprocess.run(["cc", "-O2", "-o", baseline,
                        os.path.join(HERE, "extract_gumbo_baseline.c")] + flags, check=True)

        report("gumbo alone (parse only)", [measure([baseline, path]) for _ in range(args.runs)], size)
        report("korvelin-cli store", [measure([args.cli, "store", path]) for _ in range(args.runs)], size)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
