#!/usr/bin/python3
"""The pandas peer of `korvelin-cli join FILE1 FILE2 --side-by-side --common1 1
--common2 1 -o OUT`: what a user would write instead.

    /usr/bin/python3 bench/pandas_join.py [--match inner|left|full] FILE1 FILE2 OUT

read_html of both files, the first table of each, an append (concat) and a
side-by-side concat (axis=1) without file #2's first column, and to_html of
the side-by-side result to OUT. With --match, the peer of `--match MODE
--common1 1 --common2 1`: a merge on the first column of each table (how=
inner, left or outer) without file #2's copy of it, to_html to OUT.

Debian's pandas 1.5.3 finds tables with the XPath
"//table//*[re:test(text(), pattern)]/ancestor::table", which visits every
element of every table and then every ancestor of each, and stalls on files
with many tables (pandas issue 49929). pandas 2.x uses
"//table[.//text()[re:test(., pattern)]]" instead (pull request 49942); this
script puts that expression in place so that the comparison is fair, and says
so on stderr."""
import sys

import pandas as pd
import pandas.io.html as pdhtml


def _parse_tables_2x(self, document, match, kwargs):
    # The body of pandas 2.x's _LxmlFrameParser._parse_tables.
    pattern = match.pattern
    xpath_expr = f"//table[.//text()[re:test(., {repr(pattern)})]]"
    if kwargs:
        xpath_expr += pdhtml._build_xpath_expr(kwargs)
    tables = document.xpath(xpath_expr, namespaces=pdhtml._re_namespace)
    tables = self._handle_hidden_tables(tables, "attrib")
    if self.displayed_only:
        for table in tables:
            for elem in table.xpath(".//*[@style]"):
                if "display:none" in elem.attrib.get("style", "").replace(" ", ""):
                    elem.getparent().remove(elem)
    if not tables:
        raise ValueError(f"No tables found matching regex {repr(pattern)}")
    return tables


def patch():
    """Swaps in the pandas 2.x table search when this pandas has the old one."""
    parser = pdhtml._LxmlFrameParser
    if pd.__version__.split(".")[0] == "1":
        parser._parse_tables = _parse_tables_2x
        return "pandas %s, table search patched to the 2.x XPath (pandas PR 49942)" % pd.__version__
    return "pandas %s, unpatched" % pd.__version__


HOW = {"inner": "inner", "left": "left", "full": "outer"}


def merged(t1, t2, mode):
    """The match of rows by the first column's values, file #2's key left out."""
    key1, key2 = t1.columns[0], t2.columns[0]
    right = t2.rename(columns={key2: "__key"})
    # Keys compare as text, as the tool compares them.
    left = t1.assign(__key=t1[key1].astype(str))
    right["__key"] = right["__key"].astype(str)
    result = left.merge(right, on="__key", how=HOW[mode], suffixes=("", " (2)"))
    if mode == "full":
        result[key1] = result[key1].where(result[key1].notna(), result["__key"])
    return result.drop(columns="__key")


def main():
    args = sys.argv[1:]
    mode = None
    if len(args) == 5 and args[0] == "--match" and args[1] in HOW:
        mode, args = args[1], args[2:]
    if len(args) != 3:
        sys.exit("usage: pandas_join.py [--match inner|left|full] FILE1 FILE2 OUT")
    file1, file2, out = args
    print(patch(), file=sys.stderr)
    t1 = pd.read_html(file1, flavor="lxml")[0]
    t2 = pd.read_html(file2, flavor="lxml")[0]
    if mode:
        result = merged(t1, t2, mode)
        result.to_html(out, index=False, na_rep="\xa0")
        print(f"tables {t1.shape} {t2.shape}, {mode} match {result.shape}", file=sys.stderr)
        return
    appended = pd.concat([t1, t2], ignore_index=True)
    side = pd.concat([t1, t2.drop(columns=t2.columns[0])], axis=1)
    side.to_html(out, index=False, na_rep="\xa0")
    print(f"tables {t1.shape} {t2.shape}, append {appended.shape}, side by side {side.shape}",
          file=sys.stderr)


if __name__ == "__main__":
    main()
