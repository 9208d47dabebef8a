#!/usr/bin/python3
"""korvelin-cli join against the pandas pipeline, on the same generated files.

    bench/compare.py --cli PATH [--work DIR] [--mb 24] [--runs 5] [--seed 1] [--files F1 F2]
                     [--sizes 1,5,10,25,50] [--scaling-runs 1] [--plot bench/scaling.png]
                     [--skip-compare] [--skip-scaling] [--match inner|left|full]
                     [--kinds plain,framed]

1. The comparison: two files of about --mb MB each are generated; the two
   commands run alternately, --runs times each, under /usr/bin/time, and a
   table gives the median, min and max of wall time and peak resident memory
   of each, and the ratios of the medians. --files compares on two files of
   one's own instead.
2. The scaling series: for each size of --sizes, a pair of that size, both
   commands --scaling-runs times (alternating), and a plot of time and peak
   memory against the file size, two panels, written to --plot.

--match MODE compares `korvelin-cli join --match MODE` with pandas' merge
(how= inner, left or outer) on the first column instead of the side-by-side
join with concat.

--kinds names the pages compared and scaled: plain generated pages, pages in
a site's frame (generate.py --frame), or both (the default).

bench/run calls this after it has installed the tools and built the CLI."""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"  # Debian's interpreter, the one with pandas and lxml


def generate(work, mb, seed, kind="plain"):
    """The pair of files of `mb` MB for `seed`, made once and kept in `work`;
    `kind` "framed" puts the tables in a site's page frame."""
    name = f"{mb:g}mb-s{seed}" + ("-framed" if kind == "framed" else "")
    pair = (os.path.join(work, f"{name}-1.htm"), os.path.join(work, f"{name}-2.htm"))
    stamp = os.path.join(work, f"{name}.done")
    if not os.path.exists(stamp):
        frame = ["--frame"] if kind == "framed" else []
        subprocess.run([PYTHON, os.path.join(HERE, "generate.py"), "--mb", str(mb), "--seed",
                        str(seed), *frame, *pair], check=True)
        open(stamp, "w").close()
    return pair


def timed(argv):
    """(wall seconds, peak RSS in MiB, processor seconds) of one run, as
    /usr/bin/time reports them."""
    proc = subprocess.run(["/usr/bin/time", "-f", "%e %M %U %S", *argv],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    lines = proc.stderr.strip().splitlines()
    if proc.returncode != 0 or not lines:
        sys.exit(f"failed ({proc.returncode}): {' '.join(argv)}\n{proc.stderr}")
    seconds, kib, user, system = lines[-1].split()
    return float(seconds), int(kib) / 1024.0, float(user) + float(system)


MATCH = None  # --match MODE, or None for the side-by-side join


def commands(cli, file1, file2, work):
    out_k = os.path.join(work, "out-korvelin.htm")
    out_p = os.path.join(work, "out-pandas.htm")
    join = ["--match", MATCH] if MATCH else ["--side-by-side"]
    peer = ["--match", MATCH] if MATCH else []
    return {
        "korvelin": [cli, "join", file1, file2, *join, "--common1", "1", "--common2", "1",
                     "-o", out_k],
        "pandas": [PYTHON, os.path.join(HERE, "pandas_join.py"), *peer, file1, file2, out_p],
    }


def alternate(cmds, runs, log=True):
    """Runs each command `runs` times, in turns; returns name -> [(s, MiB)]."""
    results = {name: [] for name in cmds}
    for i in range(runs):
        for name, argv in cmds.items():
            r = timed(argv)
            results[name].append(r)
            if log:
                print(f"  run {i + 1}/{runs} {name:9s} {r[0]:7.2f} s {r[1]:8.0f} MiB "
                      f"{r[2]:7.2f} s processor", flush=True)
    return results


def summary(values):
    return statistics.median(values), min(values), max(values)


def table(results):
    k, p = results["korvelin"], results["pandas"]
    kt, km, kc = (summary([r[i] for r in k]) for i in range(3))
    pt, pm, pc = (summary([r[i] for r in p]) for i in range(3))
    lines = [
        f"| | korvelin-cli join {'--match ' + MATCH if MATCH else '--side-by-side'} "
        f"| pandas (read_html, {'merge' if MATCH else 'concat'}, to_html) | ratio |",
        "|---|---|---|---|",
        f"| wall time, median (min–max) | {kt[0]:.2f} s ({kt[1]:.2f}–{kt[2]:.2f}) "
        f"| {pt[0]:.2f} s ({pt[1]:.2f}–{pt[2]:.2f}) | {pt[0] / kt[0]:.1f}x faster |",
        f"| peak RSS, median (min–max) | {km[0]:.0f} MiB ({km[1]:.0f}–{km[2]:.0f}) "
        f"| {pm[0]:.0f} MiB ({pm[1]:.0f}–{pm[2]:.0f}) | {km[0] / pm[0]:.2f} of pandas' |",
        f"| processor time (user+sys), median | {kc[0]:.2f} s | {pc[0]:.2f} s "
        f"| {pc[0] / kc[0]:.1f}x less |",
    ]
    return "\n".join(lines)


def plot(series, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (ax_t, ax_m) = plt.subplots(1, 2, figsize=(10, 4))
    styles = {"korvelin": ("korvelin-cli join", "tab:blue", "o"),
              "pandas": ("pandas 1.5.3 (2.x table search)", "tab:orange", "s")}
    for (name, kind), points in series.items():
        label, colour, marker = styles[name]
        label += ", framed pages" if kind == "framed" else ""
        line = "--" if kind == "framed" else "-"
        sizes = [s for s, _, _ in points]
        ax_t.plot(sizes, [t for _, t, _ in points], line, marker=marker, color=colour,
                  label=label)
        ax_m.plot(sizes, [m for _, _, m in points], line, marker=marker, color=colour,
                  label=label)
    ax_t.set_title("Wall time (median)")
    ax_t.set_xlabel("size of each of the two files (MB)")
    ax_t.set_ylabel("seconds")
    ax_m.set_title("Peak resident memory (median)")
    ax_m.set_xlabel("size of each of the two files (MB)")
    ax_m.set_ylabel("MiB")
    for ax in (ax_t, ax_m):
        ax.grid(True, alpha=0.3)
        ax.set_xlim(left=0)
        ax.set_ylim(bottom=0)
        ax.legend()
    fig.suptitle("Side-by-side join of two generated HTML files")
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", default=os.path.join(HERE, "..", "build-bench", "data"))
    parser.add_argument("--mb", type=float, default=24.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="1,5,10,25,50")
    parser.add_argument("--scaling-runs", type=int, default=1)
    parser.add_argument("--plot", default=os.path.join(HERE, "scaling.png"))
    parser.add_argument("--files", nargs=2, metavar=("FILE1", "FILE2"),
                        help="compare on these two files instead of generated ones")
    parser.add_argument("--skip-compare", action="store_true")
    parser.add_argument("--skip-scaling", action="store_true")
    parser.add_argument("--kinds", default="plain,framed",
                        help="the kinds of pages: plain, framed (an svg logo, a nav form with a "
                        "select, a noscript notice, a template and a math formula around the "
                        "tables), or both")
    parser.add_argument("--match", choices=("inner", "left", "full"),
                        help="compare the match of rows by value with pandas' merge")
    args = parser.parse_args()
    global MATCH
    MATCH = args.match
    os.makedirs(args.work, exist_ok=True)

    print("pandas peer: " + subprocess.run(
        [PYTHON, "-c", "import sys; sys.path.insert(0, %r); import pandas_join; "
         "print(pandas_join.patch())" % HERE], capture_output=True, text=True,
        check=True).stdout.strip())
    print("machine: %d cores, %s, load average %s" % (os.cpu_count(), cpu_model(),
                                                      " ".join(open("/proc/loadavg").read().split()[:3])))

    kinds = [k for k in args.kinds.split(",") if k]
    if not args.skip_compare:
        for kind in ([None] if args.files else kinds):
            file1, file2 = args.files or generate(args.work, args.mb, args.seed, kind)
            print(f"\ncomparison{'' if kind is None else ', ' + kind + ' pages'}: "
                  f"{os.path.getsize(file1) / 1e6:.1f} MB + "
                  f"{os.path.getsize(file2) / 1e6:.1f} MB, {args.runs} runs each, alternating")
            started = time.monotonic()
            results = alternate(commands(args.cli, file1, file2, args.work), args.runs)
            print(f"\n{table(results)}\n\n({time.monotonic() - started:.0f} s in all)")

    if not args.skip_scaling:
        sizes = [float(s) for s in args.sizes.split(",")]
        series = {}
        print(f"\nscaling: {args.scaling_runs} run(s) each per size")
        # Time and memory per MB stay flat when the cost grows linearly.
        print("| pages | MB per file | korvelin s | s per MB | korvelin MiB | MiB per MB "
              "| pandas s | pandas MiB | time ratio | memory ratio |")
        print("|---|---|---|---|---|---|---|---|---|---|")
        for kind in kinds:
            for mb in sizes:
                file1, file2 = generate(args.work, mb, args.seed, kind)
                results = alternate(commands(args.cli, file1, file2, args.work),
                                    args.scaling_runs, log=False)
                row = {}
                for name, runs in results.items():
                    t = statistics.median(r[0] for r in runs)
                    m = statistics.median(r[1] for r in runs)
                    series.setdefault((name, kind), []).append((mb, t, m))
                    row[name] = (t, m)
                (kt, km), (pt, pm) = row["korvelin"], row["pandas"]
                print(f"| {kind} | {mb:g} | {kt:.2f} | {kt / mb:.3f} | {km:.0f} | {km / mb:.1f} "
                      f"| {pt:.2f} | {pm:.0f} | {pt / kt:.1f}x | {km / pm:.2f} |", flush=True)
        plot(series, args.plot)
        print(f"\nplot: {os.path.relpath(args.plot)}")


def cpu_model():
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown CPU"


if __name__ == "__main__":
    main()
