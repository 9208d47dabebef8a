#!/usr/bin/env python3
"""Writes a pair of HTML files of a given size that join side by side.

    bench/generate.py --mb 24 --seed 1 FILE1 FILE2
    bench/generate.py --table-cells 1000000 [--small-first] --seed 1 FILE

Each file is a page as one finds them: a heading, some prose, and several
tables. The first table of both files is the large data table; its rows are
in step (row i of file #1 and row i of file #2 share the id in column 1, the
common column), so a side-by-side join pairs them. Further, smaller tables
follow until the file reaches the asked size: a summary with header cells and
a colspan, a layout table around a nested one, and more data tables.

Cells carry inline markup (b, i, a, span, br, p), character references
(&amp; &lt; &nbsp; &euro; &eacute; numeric ones), runs of white space,
non-ASCII text, empty cells and, every so often, a small nested table. The
same seed and size give the same bytes on every run.

With --table-cells, one file holds one data table of that many cells (10
columns, no nested tables), preceded by a few small tables with --small-first,
so that choosing the large one, the last in the table list, is a choice of its
own."""
import argparse
import random

WORDS = ("alpha beta gamma delta epsilon zeta theta kappa lambda omega north south east "
         "west river stone field harbour market tower garden bridge mill forest valley "
         "Zürich Köln Málaga Århus Łódź Straße naïve café").split()
FIRST = "Anna Boris Chloé Dmitri Elena François Greta Hugo Ingrid Jörg Kasia Luís Mei".split()
LAST = "Novak Olsen Petrov Quintero Rossi Schäfer Tanaka Ueda Varga Weiß Xu Young Zeller".split()


class Cells:
    """Cell markup of varied, realistic kinds, drawn from one random source."""

    def __init__(self, rng):
        self.rng = rng

    def words(self, n):
        return " ".join(self.rng.choice(WORDS) for _ in range(n))

    def text(self):
        r = self.rng
        kind = r.randrange(16)
        if kind == 0:
            return f"<b>{self.words(2)}</b> &amp; {self.words(1)}"
        if kind == 1:
            n = r.randrange(100000)
            return f'<a href="/item/{n}?ref=list&amp;page={n % 50}">{self.words(2)}&nbsp;#{n}</a>'
        if kind == 2:
            return f"{r.randrange(10**6) / 100:,.2f}&nbsp;&euro;"
        if kind == 3:
            return f"<span class=\"tag\">{self.words(1)}</span> <i>caf&eacute;</i> &lt;{r.randrange(999)}&gt;"
        if kind == 4:
            return f"{self.words(2)}<br>{self.words(1)}"
        if kind == 5:
            return f"\n      {self.words(2)}   \t {self.words(1)}\n    "
        if kind == 6:
            return f"<p>{self.words(3)}</p>"
        if kind == 7:
            return ""
        if kind == 8:
            return f"{r.choice(FIRST)} {r.choice(LAST)}"
        if kind == 9:
            return f"20{r.randrange(10, 25)}-{r.randrange(1, 13):02d}-{r.randrange(1, 29):02d}"
        if kind == 10:
            return f"&#8470;&#x20;{r.randrange(10000)} &mdash; {self.words(1)}"
        if kind == 11:
            return f'<span style="color:#{r.randrange(16**6):06x}">{r.randrange(-500, 500)}</span>'
        return self.words(r.randrange(1, 4))

    def cell(self):
        r = self.rng
        if r.randrange(7) == 0:
            return f'<td class="c{r.randrange(4)}">{self.text()}</td>'
        if r.randrange(40) == 0:
            return f'<td align="right"><div>{self.text()}</div></td>'
        return f"<td>{self.text()}</td>"

    def nested(self):
        rows = "".join(f"<tr><td>{self.words(1)}</td><td>{self.rng.randrange(100)}</td></tr>"
                       for _ in range(self.rng.randrange(1, 4)))
        return f'<td><table class="inner">{rows}</table></td>'


# What a real site puts around its tables (--frame): a logo, a navigation
# form with a select list, a notice for browsers without scripts, a template
# for the page's scripts and a formula.
FRAME = (
    '<header><a href="/"><svg class="logo" viewBox="0 0 24 24" width="24" height="24" '
    'xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">'
    '<title>Home</title><path d="M12 2 2 12h3v8h6v-6h2v6h6v-8h3z"/>'
    '<use xlink:href="#dot"/></svg></a>\n'
    '<nav><form action="/search"><label>Report <select name="r">'
    '<option value="1" selected>Stock</option><optgroup label="Other">'
    '<option>Prices<option>Orders</optgroup></select></label>'
    '<input name="q"><button>Go</button></form></nav></header>\n'
    '<noscript><p class="notice">Sorting needs scripts.</p></noscript>\n'
    '<template id="row"><tr><td class="k"></td><td></td></tr></template>\n'
    '<p>Margins follow <math><mi>m</mi><mo>=</mo><mfrac><mi>p</mi><mi>c</mi></mfrac>'
    '</math> throughout.</p>\n')


class Page:
    """One output file, counting the bytes it has written."""

    def __init__(self, path, title, frame=False):
        self.out = open(path, "w", encoding="utf-8", newline="\n")
        self.size = 0
        self.tables = 0
        self.write('<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">'
                   f"<title>{title}</title>\n<style>td {{ padding: 2px }}</style>\n"
                   "<script>var loaded = 1 < 2 && true;</script></head>\n<body>\n")
        if frame:
            self.write(FRAME)
        self.write(f"<h1>{title}</h1>\n<p>Figures as of the last export. "
                   "Amounts in &euro;, names as entered.</p>\n")

    def write(self, text):
        self.out.write(text)
        self.size += len(text.encode("utf-8"))

    def close(self):
        self.write("<p>End of report.</p>\n</body></html>\n")
        self.out.close()


def header_row(columns, lead):
    return ("<thead><tr>" + "".join(f"<th>{lead} {c + 1}</th>" for c in range(columns)) +
            "</tr></thead>\n")


def data_table(page, cells, rows_wanted, columns, limit_bytes, nested=True):
    """A data table of up to rows_wanted rows, stopping at limit_bytes."""
    page.tables += 1
    page.write(f'<h2>Section {page.tables}</h2>\n<table class="data" border="1">\n')
    page.write(header_row(columns, "Field"))
    page.write("<tbody>\n")
    for r in range(rows_wanted):
        if page.size >= limit_bytes:
            break
        row = [cells.cell() for _ in range(columns)]
        if nested and r % 997 == 500:
            row[columns // 2] = cells.nested()
        page.write("<tr>" + "".join(row) + "</tr>\n")
    page.write("</tbody></table>\n")


def small_tables(page, cells):
    page.tables += 1
    page.write('<table class="summary"><tr><th colspan="2">Summary</th></tr>'
               f"<tr><th>Rows</th><td>{cells.rng.randrange(10**5)}</td></tr>"
               f"<tr><th>Checked</th><td>{cells.words(2)}</td></tr></table>\n")
    page.tables += 2
    page.write('<table class="layout"><tr><td>Notes: ' + cells.words(6) +
               '</td><td><table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>'
               "</table></td></tr></table>\n")
    page.tables += 1
    page.write("<table></table>\n")  # no rows: numbered, never stored


def one_table(path, cells_wanted, small_first, seed):
    cells = Cells(random.Random(seed))
    page = Page(path, "Register")
    if small_first:
        small_tables(page, cells)
    columns = 10
    data_table(page, cells, cells_wanted // columns, columns, float("inf"), nested=False)
    page.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("file1")
    parser.add_argument("file2", nargs="?")
    parser.add_argument("--table-cells", type=int, help="one file with one table of this many cells")
    parser.add_argument("--small-first", action="store_true", help="a small table before it")
    parser.add_argument("--mb", type=float, default=24.0, help="size of each file in MB (10^6 bytes)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--frame", action="store_true",
                        help="a site's frame around the tables: svg logo, select, noscript, template, math")
    parser.add_argument("--columns1", type=int, default=8)
    parser.add_argument("--columns2", type=int, default=6)
    args = parser.parse_args()
    if args.table_cells:
        one_table(args.file1, args.table_cells, args.small_first, args.seed)
        return
    if not args.file2:
        parser.error("a pair needs FILE1 and FILE2")

    target = int(args.mb * 1e6)
    rng1 = random.Random(args.seed * 2 + 1)
    rng2 = random.Random(args.seed * 2 + 2)
    c1, c2 = Cells(rng1), Cells(rng2)
    p1, p2 = Page(args.file1, "Stock report", args.frame), Page(args.file2, "Stock prices", args.frame)

    # Table 1 of both files, in step: about 45% of each file.
    for page, columns in ((p1, args.columns1), (p2, args.columns2)):
        page.tables += 1
        page.write(f'<h2>Main list</h2>\n<table id="main" border="1">\n{header_row(columns, "Column")}<tbody>\n')
    row = 0
    while p1.size < 0.45 * target and p2.size < 0.45 * target:
        row += 1
        key = f"<td>K{row:07d}</td>"
        r1 = [c1.cell() for _ in range(args.columns1 - 1)]
        r2 = [c2.cell() for _ in range(args.columns2 - 1)]
        if row % 1999 == 1000:
            r1[2] = c1.nested()
        p1.write("<tr>" + key + "".join(r1) + "</tr>\n")
        p2.write("<tr>" + key + "".join(r2) + "</tr>\n")
    for page in (p1, p2):
        page.write("</tbody></table>\n")

    # Then the other tables, each file on its own, up to the size asked for.
    for page, cells, columns in ((p1, c1, args.columns1), (p2, c2, args.columns2)):
        small_tables(page, cells)
        while page.size < target - 2000:
            rows = cells.rng.randrange(200, 20000)
            data_table(page, cells, rows, cells.rng.randrange(3, columns + 3), target - 200)
            if cells.rng.randrange(3) == 0:
                small_tables(page, cells)
        page.close()


if __name__ == "__main__":
    main()
