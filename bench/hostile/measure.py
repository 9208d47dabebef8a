"""Generates every hostile file, runs `korvelin-cli store` on each (`join FILE
FILE` for the cases in JOINED) under GNU time and prints a table: outcome
(loaded: tables/cells, joined: output size, or refused: the message), wall
time, processor time and peak RSS. Markdown, so it can go into the README.

The rule each file is held to: up to 100 MB, loaded or refused within 10 s
and 1 GB; larger, loaded at 20 MB/s or better within eight times its size in
memory, or refused within three seconds (the time to read it and see why)."""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hostile_files import CASES, JOINED  # noqa: E402

TIME_LIMIT_S = 10
MEMORY_LIMIT_MB = 1024
LARGE_MB = 100
LARGE_RATE_MB_S = 20
LARGE_MEMORY_TIMES = 8
AT_ONCE_S = 3.0


def within_rule(loaded, size_mb, seconds, mb):
    if size_mb <= LARGE_MB:
        return seconds <= TIME_LIMIT_S and mb <= MEMORY_LIMIT_MB
    if mb > LARGE_MEMORY_TIMES * size_mb:
        return False
    return seconds <= (size_mb / LARGE_RATE_MB_S if loaded else AT_ONCE_S)


def outcome_of(status, out, err, joined=False):
    if status == 0 and joined:
        return True, f"joined: {len(out)} bytes of output"
    if status == 0:
        try:
            store = json.loads(out)
        except ValueError as e:
            return False, f"BAD JSON on stdout ({e})"
        tables = store["tables"]
        cells = sum(len(r) for t in tables for r in t["rows"])
        return True, f"loaded: {len(tables)} tables, {cells} cells"
    message = err.decode("utf-8", "replace").strip().splitlines()
    text = message[-1] if message else "(no message)"
    # 1 is a file refused; 2 a request refused (a table too large to list).
    ok = status in (1, 2) and text.startswith("korvelin-cli: ")
    if len(text) > 150:
        text = text[:147] + "..."
    return ok, f"refused (exit {status}): {text}"


def run_case(cli, path, timeout, joined=False):
    timing = tempfile.NamedTemporaryFile(prefix="time-", delete=False)
    timing.close()
    try:
        # In a session of its own, so that a timeout ends the measured program
        # too and not only GNU time (an orphan would go on eating memory).
        proc = subprocess.Popen(
            ["/usr/bin/time", "-f", "%e %U %S %M", "-o", timing.name, cli]
            + (["join", "--", path, path] if joined else ["store", "--", path]),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            start_new_session=True)
        try:
            out, err = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            raise
        with open(timing.name) as f:
            lines = [line for line in f.read().splitlines() if line.strip()]
        seconds, user, system, kb = lines[-1].split()
        # GNU time reports a signal as "Command terminated by signal N".
        status = proc.returncode
        return status, out, err, float(seconds), float(user) + float(system), int(kb) / 1024.0
    except subprocess.TimeoutExpired:
        return None, b"", b"", float(timeout), float(timeout), float("nan")
    finally:
        os.unlink(timing.name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True, help="folder for the generated files")
    parser.add_argument("--only", default="", help="comma-separated case names")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--clock", choices=("wall", "cpu"), default="wall",
                        help="which time the rule is checked against: wall (the default), or "
                             "processor time on a machine busy with other work")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    names = [n for n in CASES if not args.only or n in args.only.split(",")]
    print("| file | what | size | outcome | time (s) | cpu (s) | peak RSS (MB) |")
    print("|---|---|---:|---|---:|---:|---:|")
    failures = 0
    for name in names:
        what, write = CASES[name]
        path = write(args.work)
        try:
            size = os.lstat(path).st_size if os.path.lexists(path) else 0
        except OSError:
            size = 0
        joined = name in JOINED
        status, out, err, seconds, cpu, mb = run_case(args.cli, path, args.timeout, joined)
        if status is None:
            ok, text = False, f"TIMEOUT after {args.timeout:.0f} s"
        else:
            ok, text = outcome_of(status, out, err, joined)
        checked = cpu if args.clock == "cpu" else seconds
        within = ok and within_rule(status == 0, size / 1048576, checked, mb)
        failures += 0 if within else 1
        mark = "" if within else " **(over the limits or unclear)**"
        text = text.replace("|", "\\|").replace(args.work, "…")
        print(f"| {name} | {what} | {size / 1048576:.1f} MB | {text}{mark} | "
              f"{seconds:.2f} | {cpu:.2f} | {mb:.0f} |", flush=True)
        if os.path.lexists(path) and not os.path.isdir(path):
            os.unlink(path)
    shutil.rmtree(args.work, ignore_errors=True)
    print(f"\n{len(names) - failures} of {len(names)} within the rule ({args.clock} time) "
          f"with a clear outcome: up to {LARGE_MB} MB within {TIME_LIMIT_S} s and "
          f"{MEMORY_LIMIT_MB} MB; larger, read at {LARGE_RATE_MB_S} MB/s within "
          f"{LARGE_MEMORY_TIMES} times the size, or refused within {AT_ONCE_S:.0f} s.")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
