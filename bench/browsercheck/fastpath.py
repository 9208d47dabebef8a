#!/usr/bin/python3
"""Which reader korvelin-cli uses for each file: its own tree builder (the
fast path) or the full HTML5 parser, and why the builder declined.

    bench/browsercheck/fastpath.py [--cli CLI] [--compare] FILE|@LIST...

Runs `store --explain` on every file and prints one line each: the file, the
reader, and for the full parser the construct the builder declined (the line
number is left out when reasons are counted). @LIST reads file names from
LIST, one a line, relative to /usr/share/doc; lines starting with # are
left out.

--compare also runs `store` with KORVELIN_FULL_PARSER=1 on every file of the
fast path and reports each one whose output is not byte for byte the same.
"""
import argparse
import collections
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DOC = "/usr/share/doc"
READER = re.compile(r"^korvelin-cli: reader: (.*); [0-9.]+ s, peak memory", re.M)
DECLINED = re.compile(r"^full parser \((.*), line (\d+)\)$")


def files_of(args):
    files = []
    for a in args:
        if a.startswith("@"):
            with open(a[1:], encoding="utf-8") as f:
                files += [os.path.join(DOC, line.strip()) for line in f
                          if line.strip() and not line.startswith("#")]
        else:
            files.append(a)
    return files


def store(cli, path, full=False):
    env = dict(os.environ)
    env.pop("KORVELIN_FULL_PARSER", None)
    if full:
        env["KORVELIN_FULL_PARSER"] = "1"
    cmd = [cli, "store", path] + ([] if full else ["--explain"])
    return subprocess.run(cmd, capture_output=True, env=env, timeout=600)


def classify(stderr):
    """(reader, reason): reader is "tree builder", "full parser" or "none";
    reason is the declined construct, the failure, or how the builder read
    (streamed or the whole tree, and why)."""
    m = READER.search(stderr)
    if not m:
        return "none", "no reader line"
    said = m.group(1)
    if said.startswith("tree builder"):
        return "tree builder", said[len("tree builder, "):]
    d = DECLINED.match(said)
    if d:
        return "full parser", "%s (line %s)" % (d.group(1), d.group(2))
    return "none", said


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--cli", default=os.path.join(HERE, "..", "..", "build", "korvelin-cli"))
    p.add_argument("--compare", action="store_true",
                   help="check the fast path's output against the full parser's")
    p.add_argument("files", nargs="+", help="HTML files, or @LIST")
    a = p.parse_args()

    files = files_of(a.files)
    width = max(len(os.path.relpath(f, DOC) if f.startswith(DOC + "/") else f) for f in files)
    reasons = collections.Counter()
    modes = collections.Counter()
    fast, differ, failed = [], [], []
    for path in files:
        name = os.path.relpath(path, DOC) if path.startswith(DOC + "/") else path
        r = store(a.cli, path)
        reader, reason = classify(r.stderr.decode("utf-8", "replace"))
        if r.returncode != 0 and reader != "none":
            reader, reason = "none", "exit status %d" % r.returncode
        print("%-*s  %-12s  %s" % (width, name, reader, reason))
        if reader == "tree builder":
            fast.append((path, name, r.stdout))
            modes[reason.split(" (")[0] or "(plain)"] += 1
        elif reader == "full parser":
            reasons[re.sub(r" \(line \d+\)$", "", reason)] += 1
        else:
            failed.append(name)
        sys.stdout.flush()

    n = len(files)
    print()
    print("%d of %d files on the fast path (%.1f%%)" % (len(fast), n, 100.0 * len(fast) / n))
    for mode, count in modes.most_common():
        print("  tree builder, %s: %d" % (mode, count))
    for reason, count in reasons.most_common():
        print("  full parser, %s: %d" % (reason, count))
    if failed:
        print("  not read: %d (%s)" % (len(failed), ", ".join(failed)))

    if a.compare:
        for path, name, out in fast:
            full = store(a.cli, path, full=True)
            if full.returncode != 0 or full.stdout != out:
                differ.append(name)
                print("differs from the full parser: %s (%d bytes against %d)"
                      % (name, len(out), len(full.stdout)))
        print("compare: %d of %d fast-path files equal to the full parser's output"
              % (len(fast) - len(differ), len(fast)))
    return 1 if failed or differ else 0


if __name__ == "__main__":
    sys.exit(main())
