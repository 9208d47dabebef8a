#!/usr/bin/env python3
"""Compares the tables korvelin-cli stores for HTML files with what headless
Chromium shows for them: per file, every table's rows and every cell's
innerText. Works offline on local files.

    bench/browsercheck/compare.py [--cli build/korvelin-cli] [--th] [-v] FILE|DIR...

Tables and rows follow the model korvelin stores: every table element in
document order (tables without rows left out); a table's rows are all the tr
elements inside it, nested tables' rows included; a row's cells are all the
td elements inside it (with --th, th elements too). Where the structure agrees
(same number of tables, of rows in a table, of cells in a row) cells are
compared text by text, exactly and after white space folding; the rest is
counted as a difference of structure.

Chromium reads a copy of each file with a script appended at its end; the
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

PROBE = """
<script>(function () {
  var cellSelector = %s;
  var out = [];
  document.querySelectorAll('table').forEach(function (t) {
    var rows = [];
    t.querySelectorAll('tr').forEach(function (r) {
      var cells = [];
      r.querySelectorAll(cellSelector).forEach(function (c) { cells.push(c.innerText); });
      rows.push(cells);
    });
    if (rows.length) out.push(rows);
  });
  var p = document.createElement('pre');
  p.id = '__korvelin_probe';
  p.textContent = JSON.stringify(out);
  document.documentElement.appendChild(p);
})();</script>"""

PRE = re.compile(r'<pre id="__korvelin_probe">(.*?)</pre>', re.S)


def chromium_tables(path, chromium, th):
    with open(path, "rb") as f:
        data = f.read()
    probe = (PROBE % json.dumps("td, th" if th else "td")).encode()
    with tempfile.NamedTemporaryFile(suffix=".html", delete=False) as f:
        f.write(data + probe)
        copy = f.name
    try:
        r = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                            "--run-all-compositor-stages-before-draw",
                            "--virtual-time-budget=2000", "--dump-dom", "file://" + copy],
                           capture_output=True, timeout=120)
    finally:
        os.unlink(copy)
    m = PRE.search(r.stdout.decode("utf-8", "replace"))
    if not m:
        return None
    return json.loads(html.unescape(m.group(1)))


def korvelin_tables(path, cli):
    r = subprocess.run([cli, "store", path], capture_output=True, timeout=300)
    if r.returncode != 0:
        return None
    return [t["rows"] for t in json.loads(r.stdout.decode("utf-8"))["tables"]]


def fold(text):
    return " ".join(text.split())


def compare(browser, ours, report):
    """Counts per cell: exact, folded, differing, structure."""
    n = {"exact": 0, "folded": 0, "differ": 0, "structure": 0}
    if len(browser) != len(ours):
        report(f"  tables: browser {len(browser)}, korvelin {len(ours)}")
    for t, (bt, kt) in enumerate(zip(browser, ours)):
        if len(bt) != len(kt):
            report(f"  table {t + 1}: rows browser {len(bt)}, korvelin {len(kt)}")
        for r, (br, kr) in enumerate(zip(bt, kt)):
            if len(br) != len(kr):
                report(f"  table {t + 1} row {r + 1}: cells browser {len(br)}, korvelin {len(kr)}")
                n["structure"] += max(len(br), len(kr))
                continue
            for c, (b, k) in enumerate(zip(br, kr)):
                if b == k:
                    n["exact"] += 1
                elif fold(b) == fold(k):
                    n["folded"] += 1
                    report(f"  table {t + 1} row {r + 1} cell {c + 1} (white space): "
                           f"browser {json.dumps(b)[:200]} korvelin {json.dumps(k)[:200]}")
                else:
                    n["differ"] += 1
                    report(f"  table {t + 1} row {r + 1} cell {c + 1}: "
                           f"browser {json.dumps(b)[:200]} korvelin {json.dumps(k)[:200]}")
        for rows in (bt[len(kt):], kt[len(bt):]):
            n["structure"] += sum(len(row) for row in rows)
    for tables in (browser[len(ours):], ours[len(browser):]):
        n["structure"] += sum(len(row) for rows in tables for row in rows)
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
    ap.add_argument("--cli", default="build/korvelin-cli")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--th", action="store_true", help="th elements are cells too")
    ap.add_argument("-v", "--verbose", action="store_true", help="list every difference")
    args = ap.parse_args()
    total = {"exact": 0, "folded": 0, "differ": 0, "structure": 0}
    failures = 0
    for path in files_of(args.paths):
        lines = []
        browser = chromium_tables(path, args.chromium, args.th)
        ours = korvelin_tables(path, args.cli)
        if browser is None or ours is None:
            print(f"{path}: {'Chromium' if browser is None else 'korvelin-cli'} gave no tables")
            failures += 1
            continue
        n = compare(browser, ours, lines.append)
        for k in total:
            total[k] += n[k]
        cells = sum(n.values())
        print(f"{path}: {len(browser)} tables, {cells} cells, {n['exact']} exact, "
              f"{n['folded']} white space only, {n['differ']} differ, {n['structure']} structure")
        if args.verbose:
            for line in lines:
                print(line)
    cells = sum(total.values())
    if cells:
        print(f"all: {cells} cells; exact {100 * total['exact'] / cells:.2f}%, "
              f"equal after folding {100 * (total['exact'] + total['folded']) / cells:.2f}%, "
              f"{total['differ']} differ, {total['structure']} in differing structure")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
