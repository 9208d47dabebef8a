#!/usr/bin/python3
"""Reads a workbook back and compares it, cell for cell, with a CSV file.

    xlsx_matches_csv.py WORKBOOK CSV SHEET [header]

Exit 0 when the workbook has exactly one sheet named SHEET, every non-empty
cell is a text cell, and the cells equal the CSV fields (an empty field and an
empty cell are the same; rows compare without their trailing empty cells).
With "header", the first row must also be bold, frozen above the rest, and
carry the sheet's filter over every row and column.
Exit 1 with the differences on standard output otherwise; exit 3 when openpyxl
is missing, so the caller can skip rather than fail.
"""
import csv
import re
import sys

try:
    import openpyxl
except ImportError:
    print("openpyxl is not installed")
    sys.exit(3)


def trimmed(row):
    row = list(row)
    while row and row[-1] == "":
        row.pop()
    return row


def decoded(text):
    """The text as a spreadsheet program shows it: the format writes some
    characters as "_xHHHH_" (a CR as "_x000D_", a literal "_" before "x0041_"
    as "_x005F_"), which openpyxl leaves as they are."""
    return re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def short(text):
    """The text as a literal, its middle left out when long."""
    if len(text) > 60:
        return f"{text[:25]!r}...({len(text)} characters)...{text[-25:]!r}"
    return repr(text)


def main():
    workbook_path, csv_path, sheet_name = sys.argv[1:4]
    # Not read-only: that mode trusts the file's own dimension record, which
    # a streamed sheet may not carry.
    workbook = openpyxl.load_workbook(workbook_path)
    problems = []
    if workbook.sheetnames != [sheet_name]:
        problems.append(f"sheets {workbook.sheetnames!r}, expected [{sheet_name!r}]")
    sheet = workbook[workbook.sheetnames[0]]

    got = []
    for r, row in enumerate(sheet.iter_rows(), start=1):
        values = []
        for c, cell in enumerate(row, start=1):
            if cell.value is None:
                values.append("")
                continue
            if cell.data_type != "s":
                problems.append(f"row {r}, column {c}: type {cell.data_type!r}, not text")
            values.append(decoded(str(cell.value)))
        got.append(trimmed(values))

    with open(csv_path, newline="", encoding="utf-8") as f:
        expected = [trimmed(row) for row in csv.reader(f)]

    if len(sys.argv) > 4 and sys.argv[4] == "header":
        if sheet.freeze_panes != "A2":
            problems.append(f"panes frozen at {sheet.freeze_panes!r}, expected 'A2'")
        for c, cell in enumerate(next(sheet.iter_rows(max_row=1)), start=1):
            if cell.value is not None and not cell.font.b:
                problems.append(f"header cell {c} is not bold")
        wanted = f"A1:{openpyxl.utils.get_column_letter(len(expected[0]))}{len(expected)}"
        if sheet.auto_filter.ref != wanted:
            problems.append(f"filter over {sheet.auto_filter.ref!r}, expected {wanted!r}")

    # Rows of nothing but empty cells leave no trace in a sheet's last rows.
    while got and not got[-1]:
        got.pop()
    while expected and not expected[-1]:
        expected.pop()
    if len(got) != len(expected):
        problems.append(f"{len(got)} rows, expected {len(expected)}")
    for r, (g, e) in enumerate(zip(got, expected), start=1):
        if len(g) != len(e):
            problems.append(f"row {r}: {len(g)} cells, expected {len(e)}")
        for c, (gc, ec) in enumerate(zip(g, e), start=1):
            if gc != ec:
                problems.append(f"row {r}, column {c}: {short(gc)}, expected {short(ec)}")
    for p in problems[:20]:
        print(p)
    sys.exit(1 if problems else 0)


main()
