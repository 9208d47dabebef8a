#!/usr/bin/env python3
"""Compares the tables korvelin-cli stores for HTML files with what headless
Chromium shows for them: per file, every table's rows, every row's width and
every cell's innerText. Works offline on local files.

    bench/browsercheck/compare.py [--cli CLI] [--td-only] [--styles] [-v] FILE|DIR...

By default the browser side is tests/tables/browser-grid.js, the same layout
the table tests are checked against: every table element in document order;
its rows are all the tr inside it, nested tables' rows included; a row's cells
are its td and th in document order, spread over colspan and rowspan as the
browser reads them, every row padded to the widest. Tables are matched by
number (korvelin's "Table N" is the browser's N-th table element); tables
without rows, which korvelin leaves out, count for nothing.

--td-only lays rows out the older way instead: the td inside a row, one
position each, rows not padded. korvelin stores th cells and spans, so this
only agrees on pages without them; it helps to tell a text difference from a
layout one.

Where a row has the same width on both sides its cells are compared text by
text, exactly and after white space folding; the cells of rows, tables or
files whose structure differs are counted as structure.

Chromium reads a copy of each file with the script appended at its end; the
script runs as the parser reaches it, before the page's own deferred scripts
and load handlers can change the document.
"""
import argparse
import html
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GRID_SCRIPT = os.path.join(HERE, "..", "..", "tests", "tables", "browser-grid.js")

TD_ONLY = """(function () {
  var out = Array.from(document.getElementsByTagName('table')).map(function (t) {
    return Array.from(t.getElementsByTagName('tr')).map(function (r) {
      return Array.from(r.getElementsByTagName('td')).map(function (c) { return c.innerText; });
    });
  });
  var p = document.createElement('pre');
  p.id = 'grid-answer';
  p.textContent = JSON.stringify(out);
  document.documentElement.appendChild(p);
})();"""

ANSWER = re.compile(r'<pre id="grid-answer">(.*?)</pre>', re.S)


def probe_bytes(data, script):
    """The script element to append, in the file's own encoding where that is
    not ASCII-compatible (UTF-16 with a byte order mark)."""
    probe = "<script>" + script + "</script>"
    if data.startswith(b"\xff\xfe"):
        return probe.encode("utf-16-le")
    if data.startswith(b"\xfe\xff"):
        return probe.encode("utf-16-be")
    return probe.encode("ascii")


def chromium_tables(path, chromium, script, styles):
    with open(path, "rb") as f:
        data = f.read()
    # korvelin reads the markup alone, so by default the copy goes where the
    # page's relative style sheets do not load; with styles it lies beside the
    # file and they do.
    folder = os.path.dirname(os.path.abspath(path)) if styles else None
    with tempfile.NamedTemporaryFile(suffix=".html", dir=folder, delete=False) as f:
        f.write(data + probe_bytes(data, script))
        copy = f.name
    try:
        r = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                            "--run-all-compositor-stages-before-draw",
                            "--virtual-time-budget=2000", "--dump-dom", "file://" + copy],
                           capture_output=True, timeout=120)
    finally:
        os.unlink(copy)
    answers = ANSWER.findall(r.stdout.decode("utf-8", "replace"))
    if not answers:
        return None
    # The last one is ours should the page hold a pre of that id itself.
    tables = json.loads(html.unescape(answers[-1]))
    return [[[c if c is not None else "" for c in row] for row in t] for t in tables]


def korvelin_tables(path, cli):
    """The stored tables by number."""
    r = subprocess.run([cli, "store", path], capture_output=True, timeout=300)
    if r.returncode != 0:
        return None
    tables = {}
    for t in json.loads(r.stdout.decode("utf-8"))["tables"]:
        tables[int(t["name"].removeprefix("Table "))] = t["rows"]
    return tables


def fold(text):
    return " ".join(text.split())


def compare(browser, ours, report):
    """Counts per cell: exact, folded, differing, structure."""
    n = {"exact": 0, "folded": 0, "differ": 0, "structure": 0}
    for number in sorted(set(range(1, len(browser) + 1)) | set(ours)):
        bt = browser[number - 1] if number <= len(browser) else []
        kt = ours.get(number, [])
        if len(bt) != len(kt):
            report(f"  table {number}: rows browser {len(bt)}, korvelin {len(kt)}")
        for r, (br, kr) in enumerate(zip(bt, kt)):
            if len(br) != len(kr):
                report(f"  table {number} row {r + 1}: cells browser {len(br)}, korvelin {len(kr)}")
                n["structure"] += max(len(br), len(kr))
                continue
            for c, (b, k) in enumerate(zip(br, kr)):
                if b == k:
                    n["exact"] += 1
                    continue
                folded = fold(b) == fold(k)
                n["folded" if folded else "differ"] += 1
                report(f"  table {number} row {r + 1} cell {c + 1}"
                       f"{' (white space)' if folded else ''}: "
                       f"browser {json.dumps(b, ensure_ascii=False)[:200]} "
                       f"korvelin {json.dumps(k, ensure_ascii=False)[:200]}")
        for rows in (bt[len(kt):], kt[len(bt):]):
            n["structure"] += sum(max(len(row), 1) for row in rows)
    return n


def files_of(args):
    for a in args:
        if os.path.isdir(a):
            for root, _, names in os.walk(a):
                for name in sorted(names):
                    if name.endswith((".html", ".htm", ".xhtml")):
                        yield os.path.join(root, name)
        else:
            yield a


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("paths", nargs="+")
    ap.add_argument("--cli", default=os.path.join(HERE, "..", "..", "build", "korvelin-cli"))
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--td-only", action="store_true",
                    help="the browser's rows as their td elements only, no spans")
    ap.add_argument("--styles", action="store_true",
                    help="let the page's relative style sheets load (the copy the browser "
                    "reads is written beside the file for the time of the check)")
    ap.add_argument("-v", "--verbose", action="store_true", help="list every difference")
    args = ap.parse_args()
    if args.td_only:
        script = TD_ONLY
    else:
        with open(GRID_SCRIPT, encoding="utf-8") as f:
            script = f.read()
    total = {"exact": 0, "folded": 0, "differ": 0, "structure": 0}
    files = same_structure = failures = 0
    for path in files_of(args.paths):
        lines = []
        browser = chromium_tables(path, args.chromium, script, args.styles)
        ours = korvelin_tables(path, args.cli)
        if browser is None or ours is None:
            print(f"{path}: {'Chromium' if browser is None else 'korvelin-cli'} gave no tables")
            failures += 1
            continue
        n = compare(browser, ours, lines.append)
        files += 1
        if n["structure"] == 0:
            same_structure += 1
        for k in total:
            total[k] += n[k]
        cells = sum(n.values())
        print(f"{path}: {sum(1 for t in browser if t)} tables, {cells} cells, "
              f"{n['exact']} exact, {n['folded']} white space only, {n['differ']} differ, "
              f"{n['structure']} structure")
        if args.verbose:
            for line in lines:
                print(line)
    cells = sum(total.values())
    print(f"all: {files} files, {same_structure} with the browser's structure; {cells} cells", end="")
    if cells:
        print(f"; exact {100 * total['exact'] / cells:.2f}%, "
              f"equal after folding {100 * (total['exact'] + total['folded']) / cells:.2f}%, "
              f"{total['differ']} differ, {total['structure']} in differing structure", end="")
    print()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
