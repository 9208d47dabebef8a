#!/usr/bin/env python3
"""Writes an HTML file of about 50 MB and 1M data cells for the extraction
benchmark: inline markup, character references, header rows and a few
nested tables, all from a fixed seed so every run measures the same file."""
import argparse
import random

WORDS = ("alpha beta gamma delta epsilon zeta theta kappa lambda omega "
         "north south east west river stone field harbour market tower").split()


def cell(rng):
    kind = rng.randrange(8)
    word = " ".join(rng.choice(WORDS) for _ in range(3))
    number = rng.randrange(1_000_000)
    if kind == 0:
        return f'<td class="t">{word} {number}</td>'
    if kind == 1:
        return f"<td><b>{word}</b> &amp; {rng.choice(WORDS)}</td>"
    if kind == 2:
        return f'<td><a href="/items/view/{number}">{word}&nbsp;{number}</a></td>'
    if kind == 3:
        return f"<td class=\"n\" title=\"price\">{number / 100:.2f}&euro;</td>"
    if kind == 4:
        return f"<td><span>{word}</span> <i>caf&eacute;</i> &lt;{number}&gt;</td>"
    if kind == 5:
        return f"<td>{word}<br>{rng.choice(WORDS)}</td>"
    if kind == 6:
        return f"<td>  {word}   {rng.choice(WORDS)}  </td>"
    return f"<td><p>{word}</p></td>"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--cells", type=int, default=1_000_000)
    parser.add_argument("--columns", type=int, default=10)
    args = parser.parse_args()
    rng = random.Random(20240611)
    rows = args.cells // args.columns
    per_table = 20_000
    with open(args.output, "w", encoding="utf-8") as out:
        out.write('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>bench</title></head><body>\n')
        written = 0
        table = 0
        while written < rows:
            table += 1
            out.write(f"<h2>Table {table}</h2>\n<table border=1>\n<thead><tr>")
            out.write("".join(f"<th>Column {c + 1}</th>" for c in range(args.columns)))
            out.write("</tr></thead>\n<tbody>\n")
            for r in range(min(per_table, rows - written)):
                cells = [cell(rng) for _ in range(args.columns)]
                if r % 5000 == 4999:
                    cells[1] = ("<td><table><tr><td>inner a</td><td>inner b</td></tr>"
                                "<tr><td>inner c</td><td>inner d</td></tr></table></td>")
                out.write("<tr>" + "".join(cells) + "</tr>\n")
            written += min(per_table, rows - written)
            out.write("</tbody></table>\n")
        out.write("</body></html>\n")


if __name__ == "__main__":
    main()
