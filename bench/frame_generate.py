#!/usr/bin/env python3
"""Writes an HTML file the way pandas writes a data frame (DataFrame.to_html:
an indented table with a header row and an index column of th cells), with
seeded random data: numbers, words, booleans, "&", "<x>" and accents. A third
kind of generated file for `bench/run --files`, next to generate.py's pages
and extract_generate.py's dense tables."""
import argparse

import numpy as np
import pandas as pd


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--rows", type=int, default=125_000, help="125,000 rows make about 24 MB")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = np.random.default_rng(args.seed)
    words = np.array("alpha beta gamma delta epsilon zeta theta kappa lambda omega & <x> café".split())
    rows = args.rows
    frame = pd.DataFrame({
        "id": np.arange(rows),
        "name": rng.choice(words, rows),
        "city": rng.choice(words, rows),
        "value": rng.normal(size=rows).round(4),
        "count": rng.integers(0, 10**6, rows),
        "flag": rng.choice([True, False], rows),
        "note": rng.choice(words, rows),
    })
    with open(args.output, "w", encoding="utf-8") as out:
        out.write("<html><body>\n" + frame.to_html() + "\n</body></html>\n")


if __name__ == "__main__":
    main()
