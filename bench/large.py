#!/usr/bin/python3
"""korvelin-cli on large files: store and join from 1 MB to 1000 MB per file,
next to the pandas pipeline for as long as it keeps up.

    bench/large.py --cli PATH [--work DIR] [--sizes 1,10,100,250,500,1000] [--seed 1]
                   [--runs 1] [--pandas-limit 900] [--skip-pandas]
                   [--plot bench/scaling-large.png] [--table FILE]

For each size of --sizes (MB per file, 10^6 bytes), smallest first:

1. a pair of generated files of that size (generate.py), made once and kept
   in --work;
2. `korvelin-cli store FILE1 > /dev/null` under /usr/bin/time: wall time,
   peak RSS, processor time (user+sys) and MB of file per second of processor
   time ("MB/s per core"). Then store once more into a file in --work to count
   the cell text it holds: the UTF-8 bytes of every string in the "rows"
   arrays, escapes decoded. Peak RSS against that count tells what the tool
   keeps per byte of text it must keep anyway;
3. `korvelin-cli join FILE1 FILE2 --side-by-side --common1 1 --common2 1 -o OUT`,
   timed the same way, MB/s per core counting both files;
4. `pandas_join.py FILE1 FILE2 OUT`, killed once it has run --pandas-limit
   seconds. After a run that hits the limit or fails, pandas is left out at
   every larger size: it would only take longer.

Each command runs --runs times in turns; the table gives medians. A command
that exits nonzero is reported as failed with its first line of stderr, and
the series goes on. The table is printed as markdown (and written to --table),
and --plot gets time and peak memory against the file size, log-log.

The whole series takes long (generating a 1000 MB file alone takes about two
minutes, pandas up to the limit at each size), so progress goes to stderr."""
import argparse
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ left in bench/ by the import below
from compare import PYTHON, cpu_model, generate  # noqa: E402

# json.load keeps every cell as a Python string, 50 bytes and more each: above
# this size of store's JSON the count streams through the file instead.
JSON_LOAD_LIMIT_MB = 300


def progress(message):
    load = " ".join(open("/proc/loadavg").read().split()[:3])
    print(f"[{time.strftime('%H:%M:%S')} load {load}] {message}", file=sys.stderr, flush=True)


class Run:
    """One run under /usr/bin/time: `status` is "ok", "failed" or "timeout"."""

    def __init__(self, status, wall=None, mib=None, cpu=None, stderr="", code=None):
        self.status, self.wall, self.mib, self.cpu = status, wall, mib, cpu
        self.stderr, self.code = stderr, code


def timed(argv, stdout=subprocess.DEVNULL, limit=None):
    """Runs argv under /usr/bin/time; kills it and all it started after
    `limit` seconds. A failed run is returned, not fatal, unlike
    compare.timed: at these sizes one failure must not end the series."""
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%e %M %U %S", *argv], stdout=stdout,
                            stderr=subprocess.PIPE, encoding="utf-8", errors="replace",
                            start_new_session=True)  # its own group, to kill pandas with it
    try:
        _, err = proc.communicate(timeout=limit)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return Run("timeout")
    lines = err.rstrip("\n").split("\n")
    figures = lines.pop().split() if lines else []
    # GNU time's own notes come right before its figures; they are all a
    # command killed by a signal (the kernel's OOM killer) leaves.
    notes = []
    while lines and lines[-1].startswith(("Command exited with non-zero status",
                                          "Command terminated by signal")):
        notes.insert(0, lines.pop())
    own = "\n".join(lines)
    if proc.returncode != 0 or len(figures) != 4:
        return Run("failed", stderr=own or "\n".join(notes), code=proc.returncode)
    seconds, kib, user, system = figures
    return Run("ok", float(seconds), int(kib) / 1024.0, float(user) + float(system), own)


def failure_line(run, last=False):
    """The line that says what went wrong: the first one of the tool's
    stderr, the last one of Python's (its traceback ends with the error)."""
    lines = [line.strip() for line in run.stderr.splitlines() if line.strip()]
    if not lines:
        return f"exit status {run.code}"
    return (lines[-1] if last else lines[0]).replace("|", "\\|")  # it goes in a table


# Cell text: the UTF-8 bytes of the strings in store's "rows" arrays.

def utf8_length(text):
    return len(text.encode("utf-8", "surrogatepass"))


def cell_text_loaded(path):
    """The count by json.load, for JSON that fits in memory comfortably."""
    with open(path, "rb") as f:
        document = json.load(f)
    total = 0
    stack = [(document, False)]
    while stack:
        value, in_rows = stack.pop()
        if isinstance(value, dict):
            stack.extend((v, in_rows or (k == "rows" and isinstance(v, list)))
                         for k, v in value.items())
        elif isinstance(value, list):
            stack.extend((v, in_rows) for v in value)
        elif isinstance(value, str) and in_rows:
            total += utf8_length(value)
    return total


# A token after any white space, commas and colons: a string, a bracket or a
# bare word (number, true, false, null). Within an object, keys and values
# alternate, so the commas and colons are not needed to tell them apart.
_STRING = rb'"[^"\\]*(?:\\.[^"\\]*)*"'
_TOKEN = re.compile(rb'[\s,:]*(?:(' + _STRING + rb')|([\[\]{}])|([^\s\[\]{}:,"]+))')


def cell_text_streamed(path, chunk=1 << 23):
    """The same count, reading the file in chunks: store's JSON of a 1000 MB
    page runs to hundreds of MB, more than json.load should hold. UTF-8 never
    puts a byte below 0x80 inside a character, so the scan works on bytes and
    a string without escapes is as long as its bytes between the quotes."""
    total = 0
    rows_open = 0  # arrays on the stack that are the value of a "rows" key
    stack = []  # [is_object, expect_key, key] or [is_object, is_rows]
    buf, pos, eof = b"", 0, False
    with open(path, "rb") as f:
        while not eof:
            data = f.read(chunk)
            eof = not data
            buf = buf[pos:] + data
            pos, end = 0, len(buf)
            while True:
                m = _TOKEN.match(buf, pos)
                # A token that reaches the end of what is read may go on in the next chunk.
                if m is None or (m.end() == end and not eof):
                    break
                pos = m.end()
                top = stack[-1] if stack else None
                if m.lastindex == 1:
                    token = m.group(1)
                    if top is not None and top[0] and top[1]:
                        top[1], top[2] = False, json.loads(token)
                        continue
                    if rows_open:
                        total += (len(token) - 2 if b"\\" not in token
                                  else utf8_length(json.loads(token)))
                    if top is not None and top[0]:
                        top[1] = True
                elif m.lastindex == 2:
                    bracket = m.group(2)
                    if bracket in b"[{":
                        is_rows = (bracket == b"[" and top is not None and top[0]
                                   and not top[1] and top[2] == "rows")
                        rows_open += is_rows
                        stack.append([True, True, None] if bracket == b"{" else [False, is_rows])
                    else:
                        closed = stack.pop()
                        if not closed[0] and closed[1]:
                            rows_open -= 1
                        if stack and stack[-1][0]:
                            stack[-1][1] = True
                else:
                    if top is not None and top[0]:
                        top[1] = True
    if buf[pos:].strip() or stack:
        raise ValueError(f"{path}: the JSON ends early")
    return total


def cell_text(path, load_limit_mb=JSON_LOAD_LIMIT_MB):
    if os.path.getsize(path) < load_limit_mb * 1e6:
        return cell_text_loaded(path)
    return cell_text_streamed(path)


# The series.

def median(runs, field):
    return statistics.median(getattr(r, field) for r in runs)


def measure(args, mb, pandas_state):
    """Everything for one size; returns a dict of the figures and notes."""
    progress(f"{mb:g} MB: generating the pair (once; kept in {args.work})")
    file1, file2 = generate(args.work, mb, args.seed)
    mb1, mb2 = os.path.getsize(file1) / 1e6, os.path.getsize(file2) / 1e6
    out_k = os.path.join(args.work, "out-korvelin.htm")
    out_p = os.path.join(args.work, "out-pandas.htm")
    store = [args.cli, "store", file1]
    join = [args.cli, "join", file1, file2, "--side-by-side", "--common1", "1",
            "--common2", "1", "-o", out_k]
    pandas = [PYTHON, os.path.join(HERE, "pandas_join.py"), file1, file2, out_p]
    row = {"mb": mb, "mb1": mb1, "mb2": mb2, "store": [], "join": [], "pandas": [],
           "store_note": None, "join_note": None, "pandas_note": None}

    for i in range(args.runs):
        tag = f"{mb:g} MB, run {i + 1}/{args.runs}"
        for name, argv in (("store", store), ("join", join)):
            if row[name + "_note"]:
                continue
            progress(f"{tag}: korvelin-cli {name}")
            run = timed(argv)
            if run.status != "ok":
                row[name + "_note"] = "failed: " + failure_line(run)
                row[name] = []  # figures only where every run finished
                progress(f"{tag}: korvelin-cli {name} failed (exit status {run.code}):\n"
                         f"{run.stderr}")
                continue
            if run.stderr.strip():
                progress(f"{tag}: korvelin-cli {name} said on stderr:\n{run.stderr.strip()}")
            row[name].append(run)
            progress(f"{tag}: korvelin-cli {name}: {run.wall:.2f} s, {run.mib:.0f} MiB, "
                     f"{run.cpu:.2f} s processor")
        if os.path.exists(out_k):
            os.remove(out_k)
        if args.skip_pandas or row["pandas_note"]:
            continue
        if pandas_state["stopped"]:
            row["pandas_note"] = pandas_state["stopped"]
            continue
        if mb > args.pandas_max_mb:
            row["pandas_note"] = f"not run (over {args.pandas_max_mb:g} MB: --pandas-max-mb)"
            continue
        progress(f"{tag}: pandas (stopped after {args.pandas_limit:g} s)")
        run = timed(pandas, limit=args.pandas_limit)
        if os.path.exists(out_p):
            os.remove(out_p)
        if run.status == "timeout":
            row["pandas_note"] = f"did not finish in {limit_text(args.pandas_limit)}"
        elif run.status == "failed":
            row["pandas_note"] = "failed: " + failure_line(run, last=True)
            progress(f"{tag}: pandas failed (exit status {run.code}):\n{run.stderr}")
        elif run.wall > args.pandas_limit:
            row["pandas"].append(run)  # finished, but the next size would not
            pandas_state["stopped"] = f"skipped (over {limit_text(args.pandas_limit)} at {mb:g} MB)"
        else:
            row["pandas"].append(run)
            progress(f"{tag}: pandas: {run.wall:.2f} s, {run.mib:.0f} MiB, "
                     f"{run.cpu:.2f} s processor")
        if row["pandas_note"]:
            progress(f"{tag}: pandas {row['pandas_note']}; left out of the larger sizes")
            pandas_state["stopped"] = f"skipped ({row['pandas_note']} at {mb:g} MB)"
            row["pandas"] = []  # a size is pandas' only if every run finished

    if not row["store_note"]:
        progress(f"{mb:g} MB: counting the cell text of store's JSON of file #1")
        json_path = os.path.join(args.work, f"store-{mb:g}mb.json")
        try:
            with open(json_path, "wb") as out:
                proc = subprocess.run([args.cli, "store", file1], stdout=out,
                                      stderr=subprocess.PIPE)
            if proc.returncode == 0:
                size = os.path.getsize(json_path)
                started = time.monotonic()
                row["cell_bytes"] = cell_text(json_path, args.json_load_limit)
                progress(f"{mb:g} MB: {row['cell_bytes'] / 1e6:.1f} MB of cell text in "
                         f"{size / 1e6:.1f} MB of JSON, counted in "
                         f"{time.monotonic() - started:.1f} s")
            else:
                progress(f"{mb:g} MB: store into a file failed (exit status {proc.returncode}):\n"
                         f"{proc.stderr.decode('utf-8', 'replace')}")
        finally:
            if os.path.exists(json_path):
                os.remove(json_path)
    return row


def limit_text(seconds):
    return f"{seconds / 60:g} min" if seconds % 60 == 0 else f"{seconds:g} s"


HEADER_K = ("| MB per file | store s | store MiB | store MB/s per core | cell text MB "
            "| RSS ÷ cell text | peak − 1.5 × cell text, MB "
            "| join s | join MiB | join MB/s per core")
HEADER_P = " | pandas s | pandas MiB"


def table_line(row, with_pandas):
    cells = [f"{row['mb']:g}"]
    if row["store"]:
        s = row["store"]
        wall, mib, cpu = median(s, "wall"), median(s, "mib"), median(s, "cpu")
        cells += [f"{wall:.2f}", f"{mib:.0f}", f"{row['mb1'] / cpu:.1f}" if cpu else "—"]
        cell = row.get("cell_bytes")
        if cell:
            peak = mib * 1024 * 1024
            cells += [f"{cell / 1e6:.1f}", f"{peak / cell:.2f}",
                      f"{(peak - 1.5 * cell) / 1e6:.0f}"]
        else:
            cells += ["—"] * 3
    else:
        cells += [row["store_note"]] + ["—"] * 5
    if row["join"]:
        j = row["join"]
        cpu = median(j, "cpu")
        cells += [f"{median(j, 'wall'):.2f}", f"{median(j, 'mib'):.0f}",
                  f"{(row['mb1'] + row['mb2']) / cpu:.1f}" if cpu else "—"]
    else:
        cells += [row["join_note"], "—", "—"]
    if with_pandas:
        if row["pandas"]:
            cells += [f"{median(row['pandas'], 'wall'):.2f}",
                      f"{median(row['pandas'], 'mib'):.0f}"]
        else:
            cells += [row["pandas_note"] or "—", "—"]
    return "| " + " | ".join(cells) + " |"


def plot(rows, path, pandas_limit):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.ticker

    fig, (ax_t, ax_m) = plt.subplots(1, 2, figsize=(11, 4.5))
    series = (("store", "korvelin-cli store (file #1)", "tab:green", "^"),
              ("join", "korvelin-cli join --side-by-side", "tab:blue", "o"),
              ("pandas", "pandas (read_html, concat, to_html)", "tab:orange", "s"))
    for key, label, colour, marker in series:
        done = [r for r in rows if r[key]]
        if not done:
            continue
        sizes = [r["mb"] for r in done]
        ax_t.plot(sizes, [median(r[key], "wall") for r in done], "-", marker=marker,
                  color=colour, label=label)
        ax_m.plot(sizes, [median(r[key], "mib") for r in done], "-", marker=marker,
                  color=colour, label=label)
    # Where pandas was stopped at the limit, its time is at least the limit.
    stopped = [r["mb"] for r in rows if (r["pandas_note"] or "").startswith("did not finish")]
    if stopped:
        ax_t.plot(stopped, [pandas_limit] * len(stopped), "s", mfc="none", color="tab:orange",
                  label=f"pandas stopped at {limit_text(pandas_limit)}")
    ax_t.set_title("Wall time (median)")
    ax_t.set_ylabel("seconds")
    ax_m.set_title("Peak resident memory (median)")
    ax_m.set_ylabel("MiB")
    for ax in (ax_t, ax_m):
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_xlabel("size of each of the two files (MB)")
        ax.grid(True, which="both", alpha=0.3)
        # The sizes themselves as ticks, in plain figures rather than powers of ten.
        ax.set_xticks([r["mb"] for r in rows])
        ax.xaxis.set_major_formatter(matplotlib.ticker.FormatStrFormatter("%g"))
        ax.xaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
        if ax.get_legend_handles_labels()[0]:
            ax.legend(fontsize="small")
    fig.suptitle("Large generated HTML files")
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", required=True, help="the korvelin-cli to measure")
    parser.add_argument("--work", default=os.path.normpath(
        os.path.join(HERE, "..", "build-bench", "data-large")),
        help="where the generated files are kept")
    parser.add_argument("--sizes", default="1,10,100,250,500,1000",
                        help="MB (10^6 bytes) per file, comma-separated")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--pandas-limit", type=float, default=900.0,
                        help="seconds after which pandas is stopped and left out of larger sizes")
    parser.add_argument("--skip-pandas", action="store_true")
    # pandas holds some 22 MiB per MB of each file: past 500 MB a pair would
    # take most of a 24 GB machine, and the measurement with it.
    parser.add_argument("--pandas-max-mb", type=float, default=500.0,
                        help="run pandas only on files up to this size")
    parser.add_argument("--plot", default=os.path.join(HERE, "scaling-large.png"))
    parser.add_argument("--table", help="write the markdown table to this file as well")
    parser.add_argument("--json-load-limit", type=float, default=JSON_LOAD_LIMIT_MB,
                        help="MB of store's JSON up to which the cell text is counted with "
                        "json.load; above it, by streaming (0: always streaming)")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    sizes = sorted(float(s) for s in args.sizes.split(",") if s)

    if not args.skip_pandas:
        print("pandas peer: " + subprocess.run(
            [PYTHON, "-c", "import sys; sys.path.insert(0, %r); import pandas_join; "
             "print(pandas_join.patch())" % HERE], capture_output=True, text=True,
            check=True).stdout.strip())
    print("machine: %d cores, %s, load average %s" % (
        os.cpu_count(), cpu_model(), " ".join(open("/proc/loadavg").read().split()[:3])))
    print(f"sizes {', '.join(f'{s:g}' for s in sizes)} MB per file, seed {args.seed}, "
          f"{args.runs} run(s) each", flush=True)

    started = time.monotonic()
    rows, pandas_state = [], {"stopped": None}
    for mb in sizes:
        rows.append(measure(args, mb, pandas_state))

    with_pandas = not args.skip_pandas
    lines = [HEADER_K + (HEADER_P if with_pandas else "") + " |",
             "|" + "---|" * (10 + (2 if with_pandas else 0))]
    lines += [table_line(row, with_pandas) for row in rows]
    text = "\n".join(lines)
    print(f"\n{text}\n\n({time.monotonic() - started:.0f} s in all; load average "
          f"{' '.join(open('/proc/loadavg').read().split()[:3])} at the end)")
    if args.table:
        with open(args.table, "w") as f:
            f.write(text + "\n")
    plot(rows, args.plot, args.pandas_limit)
    print(f"plot: {args.plot}")


if __name__ == "__main__":
    main()
